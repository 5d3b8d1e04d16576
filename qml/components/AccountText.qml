import QtQml

// Declared inside a field that holds text typed for the signed-in account: the field shows the
// view model's value of that text, and what the user types goes there. The view model alone
// decides when the text goes (a message sent, another account signed in), so no page clears it.
QtObject {
    id: link

    // A TextField or a TextArea.
    required property var field
    // The view model's value, bound by the page.
    property string value
    property Connections _typing: Connections {
        target: link.field

        function onTextChanged() {
            if (link.field.text !== link.value)
                link.edited(link.field.text)
        }
    }

    // The field's text changed by the user (typed, pasted, picked from a list).
    signal edited(string text)

    function _show() {
        if (field.text !== value)
            field.text = value
    }

    onValueChanged: _show()
    Component.onCompleted: _show()
}
