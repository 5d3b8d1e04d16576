import QtQuick

// A named vector glyph on a 24 × 24 grid, tinted at run time: the colour is written into a
// small SVG document that the image loads as a data URL, so no colour effect is needed.
Image {
    id: root

    property string name: ""
    property color color: "#111827"
    property int size: 22
    // Draws an outline glyph as a filled shape; names of the filled set are always filled.
    property bool filled: false

    readonly property var _filledPaths: ({
        "phone-fill": "M5 3h4l2 5.5-2.6 1.6a11 11 0 0 0 5.5 5.5l1.6-2.6L21 15v4a2 2 0 0 1-2 2A18 18 0 0 1 3 5a2 2 0 0 1 2-2z",
        "clock-fill": "M12 2a10 10 0 1 1 0 20a10 10 0 1 1 0-20zM12 4a8 8 0 1 0 0 16a8 8 0 1 0 0-16zM11 7h2v4.4l3.2 1.9-1 1.7L11 12.6z",
        "chat-fill": "M20 2H4c-1.1 0-1.99.9-1.99 2L2 22l4-4h14c1.1 0 2-.9 2-2V4c0-1.1-.9-2-2-2zM9 11H7V9h2v2zm4 0h-2V9h2v2zm4 0h-2V9h2v2z",
        "mobile-send": "M12 2h6a2 2 0 0 1 2 2v16a2 2 0 0 1-2 2h-6a2 2 0 0 1-2-2v-4h2v2h6V6h-6v2h-2V4a2 2 0 0 1 2-2zM2 11h7V8l4 4-4 4v-3H2z",
        "settings-fill": "M10.08 4.85L10.61 2.1A10 10 0 0 1 13.39 2.1L13.92 4.85A7.4 7.4 0 0 1 15.7 5.59L18.02 4.01A10 10 0 0 1 19.99 5.98L18.41 8.3A7.4 7.4 0 0 1 19.15 10.08L21.9 10.61A10 10 0 0 1 21.9 13.39L19.15 13.92A7.4 7.4 0 0 1 18.41 15.7L19.99 18.02A10 10 0 0 1 18.02 19.99L15.7 18.41A7.4 7.4 0 0 1 13.92 19.15L13.39 21.9A10 10 0 0 1 10.61 21.9L10.08 19.15A7.4 7.4 0 0 1 8.3 18.41L5.98 19.99A10 10 0 0 1 4.01 18.02L5.59 15.7A7.4 7.4 0 0 1 4.85 13.92L2.1 13.39A10 10 0 0 1 2.1 10.61L4.85 10.08A7.4 7.4 0 0 1 5.59 8.3L4.01 5.98A10 10 0 0 1 5.98 4.01L8.3 5.59A7.4 7.4 0 0 1 10.08 4.85zM12 8.5a3.5 3.5 0 1 0 0 7a3.5 3.5 0 1 0 0-7z"
    })
    readonly property var _paths: ({
        "phone": "M5 4h3.5l2 5-2.4 1.5a11 11 0 0 0 5.4 5.4l1.5-2.4 5 2V19a2 2 0 0 1-2 2A16 16 0 0 1 3 6a2 2 0 0 1 2-2z",
        "phone-off": "M3 21L21 3M5 4h3.5l2 5-2.4 1.5a11 11 0 0 0 5.4 5.4l1.5-2.4 5 2V19a2 2 0 0 1-2 2A16 16 0 0 1 3 6a2 2 0 0 1 2-2z",
        "phone-incoming": "M16 2v6h6M23 1l-7 7M5 4h3.5l2 5-2.4 1.5a11 11 0 0 0 5.4 5.4l1.5-2.4 5 2V19a2 2 0 0 1-2 2A16 16 0 0 1 3 6a2 2 0 0 1 2-2z",
        "chat": "M6 4h12a2 2 0 0 1 2 2v9a2 2 0 0 1-2 2H9l-5 4V6a2 2 0 0 1 2-2z",
        "clock": "M12 3a9 9 0 1 0 0 18a9 9 0 1 0 0-18zM12 7v5l3 2",
        "gift": "M3 8h18v4H3zM5 12v9h14v-9M12 8v13M12 8H8.5a2.5 2.5 0 1 1 0-5C11 3 12 8 12 8zM12 8h3.5a2.5 2.5 0 1 0 0-5C13 3 12 8 12 8z",
        "smartphone": "M8 2h8a2 2 0 0 1 2 2v16a2 2 0 0 1-2 2H8a2 2 0 0 1-2-2V4a2 2 0 0 1 2-2zM12 18h.01",
        "smartphone-plus": "M7 2h7a2 2 0 0 1 2 2v4M16 16v4a2 2 0 0 1-2 2H7a2 2 0 0 1-2-2V4a2 2 0 0 1 2-2M10.5 18h.01M19 9v6M16 12h6",
        "settings": "M10.08 4.85L10.61 2.1A10 10 0 0 1 13.39 2.1L13.92 4.85A7.4 7.4 0 0 1 15.7 5.59L18.02 4.01A10 10 0 0 1 19.99 5.98L18.41 8.3A7.4 7.4 0 0 1 19.15 10.08L21.9 10.61A10 10 0 0 1 21.9 13.39L19.15 13.92A7.4 7.4 0 0 1 18.41 15.7L19.99 18.02A10 10 0 0 1 18.02 19.99L15.7 18.41A7.4 7.4 0 0 1 13.92 19.15L13.39 21.9A10 10 0 0 1 10.61 21.9L10.08 19.15A7.4 7.4 0 0 1 8.3 18.41L5.98 19.99A10 10 0 0 1 4.01 18.02L5.59 15.7A7.4 7.4 0 0 1 4.85 13.92L2.1 13.39A10 10 0 0 1 2.1 10.61L4.85 10.08A7.4 7.4 0 0 1 5.59 8.3L4.01 5.98A10 10 0 0 1 5.98 4.01L8.3 5.59A7.4 7.4 0 0 1 10.08 4.85zM12 9a3 3 0 1 0 0 6a3 3 0 1 0 0-6z",
        "credit-card": "M4 5h16a2 2 0 0 1 2 2v10a2 2 0 0 1-2 2H4a2 2 0 0 1-2-2V7a2 2 0 0 1 2-2zM2 10h20",
        "backspace": "M21 5H8l-6 7 6 7h13a1 1 0 0 0 1-1V6a1 1 0 0 0-1-1zM11 9l6 6M17 9l-6 6",
        "mic": "M12 2a3 3 0 0 0-3 3v6a3 3 0 0 0 6 0V5a3 3 0 0 0-3-3zM19 10v1a7 7 0 0 1-14 0v-1M12 18v4M8 22h8",
        "mic-off": "M3 3l18 18M9 9v2a3 3 0 0 0 5.1 2.1M15 9.3V5a3 3 0 0 0-5.9-.8M17 16.9A7 7 0 0 1 5 11v-1M19 10v1a7 7 0 0 1-.1 1.2M12 18v4M8 22h8",
        "pause": "M8 5v14M16 5v14",
        "play": "M7 4l13 8-13 8z",
        "person": "M12 3a4 4 0 1 0 0 8a4 4 0 1 0 0-8zM4 21v-1a6 6 0 0 1 6-6h4a6 6 0 0 1 6 6v1",
        "x": "M18 6L6 18M6 6l12 12",
        "folder": "M3 6a2 2 0 0 1 2-2h4l2 2h8a2 2 0 0 1 2 2v10a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2z",
        "file": "M14 3H7a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h10a2 2 0 0 0 2-2V8zM14 3v5h5",
        "arrow-up": "M12 19V5M5 12l7-7 7 7",
        "check": "M20 6L9 17l-5-5",
        "chevron-left": "M15 18l-6-6 6-6",
        "chevron-right": "M9 18l6-6-6-6",
        "logout": "M9 21H5a2 2 0 0 1-2-2V5a2 2 0 0 1 2-2h4M16 17l5-5-5-5M21 12H9",
        "send": "M22 2L11 13M22 2l-7 20-4-9-9-4 20-7z",
        "trash": "M3 6h18M8 6V4a1 1 0 0 1 1-1h6a1 1 0 0 1 1 1v2M19 6l-1 14a2 2 0 0 1-2 2H8a2 2 0 0 1-2-2L5 6M10 11v6M14 11v6",
        "plus": "M12 5v14M5 12h14",
        "menu": "M3 6h18M3 12h18M3 18h18",
        "refresh": "M21 4v6h-6M3 20v-6h6M5.1 9a8 8 0 0 1 13.2-3L21 10M3 14l2.7 4a8 8 0 0 0 13.2-3",
        "user-circle": "M12 2a10 10 0 1 0 0 20a10 10 0 1 0 0-20zM12 7a3 3 0 1 0 0 6a3 3 0 1 0 0-6zM6.2 18.4a7 7 0 0 1 11.6 0",
        "globe": "M12 2a10 10 0 1 0 0 20a10 10 0 1 0 0-20zM2 12h20M12 2a15 15 0 0 1 0 20a15 15 0 0 1 0-20z",
        "external-link": "M18 13v6a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2V8a2 2 0 0 1 2-2h6M15 3h6v6M10 14L21 3",
        "shield-check": "M12 2l8 3v6c0 5-3.4 9.3-8 11-4.6-1.7-8-6-8-11V5zM9 12l2 2 4-4",
        "wifi-off": "M2 2l20 20M8.5 16.5a5 5 0 0 1 7 0M5 12.9a10 10 0 0 1 5.2-2.8M19 12.9a10 10 0 0 0-2.1-1.5M2 8.8a15 15 0 0 1 4.2-2.6M22 8.8a15 15 0 0 0-11.3-3.7M12 20h.01"
    })

    // "%23" and the colour's red, green and blue as lower-case hex pairs; alpha is dropped.
    function _hex(c: color): string {
        const pair = v => {
            const h = Math.round(v * 255).toString(16);
            return h.length === 1 ? "0" + h : h;
        };
        return "%23" + pair(c.r) + pair(c.g) + pair(c.b);
    }

    function _lookup(map: var, key: string): string {
        return map.hasOwnProperty(key) ? map[key] : "";
    }

    // Separates packed numbers such as "1.99.9" (1.99 then .9), which the SVG renderer would
    // otherwise misread.
    function _normalisePath(d: string): string {
        return d.replace(/(\.\d+)(?=\.\d)/g, "$1 ");
    }

    width: size
    height: size
    // 6.4's type information gives qmllint no size value type.
    sourceSize: Qt.size(size * 4, size * 4) // qmllint disable type
    fillMode: Image.PreserveAspectFit
    smooth: true
    mipmap: true
    source: {
        if (name === "")
            return "";
        const tint = _hex(color);
        const filledForm = filled || _lookup(_filledPaths, name) !== "";
        const raw = (filledForm ? _lookup(_filledPaths, name) : "") || _lookup(_paths, name);
        if (raw === "")
            return "";
        const head = "data:image/svg+xml;utf8,<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24' ";
        const path = "<path d='" + _normalisePath(raw) + "'/></svg>";
        if (filledForm)
            return head + "fill='" + tint + "'>" + path;
        return head + "fill='none' stroke='" + tint + "' stroke-width='2' "
                + "stroke-linecap='round' stroke-linejoin='round'>" + path;
    }
}
