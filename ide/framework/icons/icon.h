// Icons drawn from monochrome masks (dark shapes on white) coloured at run
// time with colours of the current theme, one pixmap per integer pixel ratio
// of the screen and a disabled one in the theme's disabled colour; or, with
// style 0, plain pictures drawn as they are.
#pragma once

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtGui/QIcon>

#include "framework/utils/theme/theme.h"

class Icon : public QList<QPair<QString, Utils::Theme::Color>> {
  public:
    enum IconStyleOption {
        None = 0,
        Tint = 1,
        DropShadow = 2,
        PunchEdges = 4,
        ToolBarStyle = Tint | DropShadow | PunchEdges
    };
    using IconStyleOptions = int;

    Icon();
    Icon(std::initializer_list<QPair<QString, Utils::Theme::Color>> args,
         IconStyleOptions style = ToolBarStyle);
    Icon(const QList<QPair<QString, Utils::Theme::Color>>& args, IconStyleOptions style);
    Icon(const QString& imageFileName);

    QIcon icon() const;
    QPixmap pixmap(QIcon::Mode iconMode = QIcon::Normal) const;
    QString imageFileName() const;
    IconStyleOptions style() const { return m_style; }

    static QIcon sideBarIcon(const Icon& classic, const Icon& flat);
    static QIcon modeIcon(const Icon& classic, const Icon& flat, const Icon& flatActive);
    static QIcon combinedIcon(const QList<QIcon>& icons);
    static QIcon combinedIcon(const QList<Icon>& icons);

  private:
    IconStyleOptions m_style = None;
};

// The icons of code elements in completion lists and the function browser:
// 0 class, 1 enumeration, 2 and 3 function, 4 variable, 5 keyword, 6 macro;
// any other type gives a null icon.
QIcon codeModelIcon(int type);
QIcon keywordIcon();
QIcon macroIcon();
