import QtQuick
import QtQuick.Controls
import Zentaloop

// The window area a page under test lives in: 720 × 720, with the palette the program's window
// derives from the theme, so the style's own fields and boxes are drawn as in the program.
Item {
    width: 720
    height: 720

    palette {
        window: Theme.background
        windowText: Theme.text
        base: Theme.surface
        text: Theme.text
        button: Theme.surface
        buttonText: Theme.text
        highlight: Theme.primary
        mid: Theme.divider
        dark: Theme.textSecondary
    }
}
