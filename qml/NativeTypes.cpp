#include "qml/NativeTypes.h"

// Generated with the module's other registration code.
void qml_register_types_Zentaloop();

namespace ztl {

void keepNativeQmlTypes()
{
    volatile auto registration = &qml_register_types_Zentaloop;
    Q_UNUSED(registration)
}

} // namespace ztl
