import QtQuick
import QtQuick.Controls

// A field whose text is a secret: shown as a mask, and given to a screen reader as its mask
// with the name `accessibleName` ("Password"). Qt 6.4 blanks the name a password field is given
// through Accessible.name; the program's accessibility layer reads this property instead.
TextField {
    property string accessibleName

    echoMode: TextInput.Password
}
