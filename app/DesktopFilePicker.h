#pragma once

#include <QObject>
#include <QUrl>

namespace ztl {

// What the desktop offers for choosing a file: whether it has a file dialog of its own that Qt
// shows (the window then uses it), and the folder where the window's own picker starts.
class DesktopFilePicker : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool desktopDialog READ desktopDialog CONSTANT)
    Q_PROPERTY(QUrl startFolder READ startFolder CONSTANT)

public:
    explicit DesktopFilePicker(QObject* parent = nullptr);

    bool desktopDialog() const { return m_desktopDialog; }
    static QUrl startFolder();

private:
    const bool m_desktopDialog;
};

} // namespace ztl
