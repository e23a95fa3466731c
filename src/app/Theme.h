/*
 * Hands the colours of the palette namespace to QML, together with the sizes, veil opacities and
 * icon font name that are set here. The object holds no state: each property reads a static
 * function, which C++ can also call without an instance. All properties are CONSTANT, so QML
 * bindings read them without watching for changes. A value that varied at run time would therefore
 * not reach items already drawn. To offer another colour, add both a Q_PROPERTY line and its
 * getter.
 */
#pragma once

#include "base/Palette.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The one dark theme as QML sees it: the palette and the shared sizes.
class Theme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor primary READ primary CONSTANT)
    Q_PROPERTY(QColor gradientEnd READ gradientEnd CONSTANT)
    Q_PROPERTY(QColor screenBackground READ screenBackground CONSTANT)
    Q_PROPERTY(QColor surface READ surface CONSTANT)
    Q_PROPERTY(QColor fieldFill READ fieldFill CONSTANT)
    Q_PROPERTY(QColor mutedText READ mutedText CONSTANT)
    Q_PROPERTY(QColor dimText READ dimText CONSTANT)
    Q_PROPERTY(QColor border READ border CONSTANT)
    Q_PROPERTY(QColor success READ success CONSTANT)
    Q_PROPERTY(QColor error READ error CONSTANT)
    Q_PROPERTY(QColor warning READ warning CONSTANT)
    Q_PROPERTY(QColor pinAccent READ pinAccent CONSTANT)
    Q_PROPERTY(QColor text READ text CONSTANT)
    Q_PROPERTY(QColor snackbarDefault READ snackbarDefault CONSTANT)
    Q_PROPERTY(QColor plainGreen READ plainGreen CONSTANT)
    Q_PROPERTY(QColor plainRed READ plainRed CONSTANT)
    Q_PROPERTY(QColor actionGreen READ actionGreen CONSTANT)
    Q_PROPERTY(QColor actionOrange READ actionOrange CONSTANT)
    Q_PROPERTY(QColor actionRed READ actionRed CONSTANT)
    Q_PROPERTY(QColor infoBox READ infoBox CONSTANT)
    Q_PROPERTY(QVariantList primaryScale READ primaryScale CONSTANT)
    Q_PROPERTY(QColor gold READ gold CONSTANT)
    Q_PROPERTY(QColor violet READ violet CONSTANT)
    Q_PROPERTY(qreal dialogDim READ dialogDim CONSTANT)
    Q_PROPERTY(qreal stackedDialogDim READ stackedDialogDim CONSTANT)
    Q_PROPERTY(int cardRadius READ cardRadius CONSTANT)
    Q_PROPERTY(int fieldRadius READ fieldRadius CONSTANT)
    Q_PROPERTY(int titleSize READ titleSize CONSTANT)
    Q_PROPERTY(int bodySize READ bodySize CONSTANT)
    Q_PROPERTY(int smallSize READ smallSize CONSTANT)
    Q_PROPERTY(QString iconFont READ iconFont CONSTANT)
public:
    using QObject::QObject;

    // The colour getters return copies of the palette's constants, so the values are changed in
    // the palette and not here.
    static QColor primary() { return palette::primary; }
    static QColor gradientEnd() { return palette::gradientEnd; }
    static QColor screenBackground() { return palette::screenBackground; }
    static QColor surface() { return palette::surface; }
    static QColor fieldFill() { return palette::fieldFill; }
    static QColor mutedText() { return palette::mutedText; }
    static QColor dimText() { return palette::dimText; }
    static QColor border() { return palette::border; }
    static QColor success() { return palette::success; }
    static QColor error() { return palette::error; }
    static QColor warning() { return palette::warning; }
    static QColor pinAccent() { return palette::pinAccent; }
    static QColor text() { return palette::text; }
    static QColor snackbarDefault() { return palette::snackbarDefault; }
    static QColor plainGreen() { return palette::plainGreen; }
    static QColor plainRed() { return palette::plainRed; }
    static QColor actionGreen() { return palette::actionGreen; }
    static QColor actionOrange() { return palette::actionOrange; }
    static QColor actionRed() { return palette::actionRed; }
    static QColor infoBox() { return palette::infoBox; }
    static QColor gold() { return palette::gold; }
    static QColor violet() { return palette::violet; }
    // QML cannot read a C++ container of QColor as it stands, so the steps are copied into a
    // variant list, which it can index like an array. The list is built anew on each call.
    static QVariantList primaryScale()
    {
        QVariantList steps;
        // The palette's order is kept, so a step has the same position in QML as in C++.
        for (const QColor& step : palette::primaryScale)
            steps.append(step);
        return steps;
    }
    // Opacity of the black veil behind a modal dialog, and behind one opened over another.
    static qreal dialogDim() { return 0.55; }
    // Lighter because it can lie on top of the first veil: where both cover a spot, 0.45 * 0.7 =
    // 0.315 of the brightness beneath is left, against 0.45 under one veil.
    static qreal stackedDialogDim() { return 0.3; }
    static int cardRadius() { return 20; }
    static int fieldRadius() { return 12; }
    static int titleSize() { return 26; }
    static int bodySize() { return 15; }
    static int smallSize() { return 13; }
    // A font family name, not a file: it has to match the installed family exactly, or Qt
    // substitutes another font and the icons do not appear.
    static QString iconFont() { return QStringLiteral("Material Icons"); }
};
