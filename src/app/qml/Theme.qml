pragma Singleton
import QtQuick

// The one dark theme: the shared palette and the text sizes.
QtObject {
    readonly property color primary: "#667EEA"
    readonly property color gradientEnd: "#764BA2"
    readonly property color screenBackground: "#0F0F23"
    readonly property color surface: "#1A1A2E"
    readonly property color fieldFill: "#16213E"
    readonly property color mutedText: "#9CA3AF"
    readonly property color dimText: "#6B7280"
    readonly property color border: "#374151"
    readonly property color success: "#10B981"
    readonly property color error: "#EF4444"
    readonly property color warning: "#F59E0B"
    readonly property color pinAccent: "#06B6D4"
    readonly property color snackbarDefault: "#323232"

    readonly property var primaryScale: ["#F0F4FF", "#E0E7FF", "#C7D2FE", "#A5B4FC", "#818CF8",
                                         "#667EEA", "#5145CD", "#4338CA", "#3730A3", "#312E81"]

    readonly property int cardRadius: 20
    readonly property int fieldRadius: 12
    readonly property int titleSize: 26
    readonly property int bodySize: 15
    readonly property int smallSize: 13
    readonly property string iconFont: "Material Icons"
}
