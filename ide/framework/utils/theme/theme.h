// A theme: the named colours, flags, gradients and image files the IDE's
// framework widgets paint with, read from an INI theme file whose keys are
// the names of the enumerations below. One theme at a time is the
// application theme.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QSettings>
#include <QtCore/QStringList>
#include <QtGui/QColor>
#include <QtGui/QGradientStops>
#include <QtGui/QPalette>

namespace Utils {

// Holds the stored values. Being only declared here, it can change its containers without users of
// this header being recompiled.
class ThemePrivate;

// A new theme holds only its id; the values come from readSettings or from the theme it is copied
// from. The getters do not check whether anything was read.
class Theme : public QObject {
    Q_OBJECT

  public:
    // The id is stored as given and is not touched by readSettings.
    Theme(const QString& id, QObject* parent = nullptr);
    // Takes the values of originTheme but not its parent. Later changes to one theme's display
    // name or settings are made in its own ThemePrivate.
    Theme(Theme* originTheme, QObject* parent = nullptr);
    ~Theme() override;

    // The names are the keys of the "Colors" group, so renaming an enumerator means renaming the
    // key in the theme files. The values are indices and must run on without gaps or repeats: keys
    // valued -1, 0 and 5 would give two slots, and 5 would lie outside them.
    enum Color {
        // Stands for no colour: color() answers it with an invalid QColor, and it is neither
        // stored nor read.
        InvalidColor = -1,
        // Starts at 0 because it is the first slot of the stored colours.
        BackgroundColorAlternate = 0,
        BackgroundColorDark,
        BackgroundColorHover,
        BackgroundColorNormal,
        BackgroundColorSelected,
        BackgroundColorDisabled,
        BadgeLabelBackgroundColorChecked,
        BadgeLabelBackgroundColorUnchecked,
        BadgeLabelTextColorChecked,
        BadgeLabelTextColorUnchecked,
        CanceledSearchTextColor,
        ComboBoxArrowColor,
        ComboBoxArrowColorDisabled,
        ComboBoxTextColor,
        DetailsButtonBackgroundColorHover,
        DetailsWidgetBackgroundColor,
        DockWidgetResizeHandleColor,
        DoubleTabWidget1stSeparatorColor,
        DoubleTabWidget1stTabActiveTextColor,
        DoubleTabWidget1stTabBackgroundColor,
        DoubleTabWidget1stTabInactiveTextColor,
        DoubleTabWidget2ndSeparatorColor,
        DoubleTabWidget2ndTabActiveTextColor,
        DoubleTabWidget2ndTabBackgroundColor,
        DoubleTabWidget2ndTabInactiveTextColor,
        EditorPlaceholderColor,
        FancyToolBarSeparatorColor,
        FancyTabBarBackgroundColor,
        FancyTabWidgetDisabledSelectedTextColor,
        FancyTabWidgetDisabledUnselectedTextColor,
        FancyTabWidgetEnabledSelectedTextColor,
        FancyTabWidgetEnabledUnselectedTextColor,
        FancyToolButtonHoverColor,
        FancyToolButtonSelectedColor,
        FutureProgressBackgroundColor,
        InfoBarBackground,
        InfoBarText,
        MenuBarEmptyAreaBackgroundColor,
        MenuBarItemBackgroundColor,
        MenuBarItemTextColorDisabled,
        MenuBarItemTextColorNormal,
        MenuItemTextColorDisabled,
        MenuItemTextColorNormal,
        MiniProjectTargetSelectorBackgroundColor,
        MiniProjectTargetSelectorBorderColor,
        MiniProjectTargetSelectorSummaryBackgroundColor,
        MiniProjectTargetSelectorTextColor,
        OutputPaneButtonFlashColor,
        OutputPaneToggleButtonTextColorChecked,
        OutputPaneToggleButtonTextColorUnchecked,
        PanelStatusBarBackgroundColor,
        PanelsWidgetSeparatorLineColor,
        PanelTextColorDark,
        PanelTextColorMid,
        PanelTextColorLight,
        ProgressBarColorError,
        ProgressBarColorFinished,
        ProgressBarColorNormal,
        ProgressBarTitleColor,
        ProgressBarBackgroundColor,
        SplitterColor,
        TextColorDisabled,
        TextColorError,
        TextColorHighlight,
        TextColorHighlightBackground,
        TextColorLink,
        TextColorLinkVisited,
        TextColorNormal,
        ToggleButtonBackgroundColor,
        ToolBarBackgroundColor,
        TreeViewArrowColorNormal,
        TreeViewArrowColorSelected,
        // From here to PaletteShadow, each role sets one QPalette role for all colour groups. A
        // new one also needs a row in the table in theme.cpp, together with its disabled partner.
        PaletteWindow,
        PaletteWindowText,
        PaletteBase,
        PaletteAlternateBase,
        PaletteToolTipBase,
        PaletteToolTipText,
        PaletteText,
        PaletteButton,
        PaletteButtonText,
        PaletteBrightText,
        PaletteHighlight,
        PaletteHighlightedText,
        PaletteLink,
        PaletteLinkVisited,
        PaletteLight,
        PaletteMidlight,
        PaletteDark,
        PaletteMid,
        PaletteShadow,
        // The disabled partners of the roles above. One without a valid colour leaves the disabled
        // group with whatever the general role put there, or with the starting palette if that has
        // none either.
        PaletteWindowDisabled,
        PaletteWindowTextDisabled,
        PaletteBaseDisabled,
        PaletteAlternateBaseDisabled,
        PaletteToolTipBaseDisabled,
        PaletteToolTipTextDisabled,
        PaletteTextDisabled,
        PaletteButtonDisabled,
        PaletteButtonTextDisabled,
        PaletteBrightTextDisabled,
        PaletteHighlightDisabled,
        PaletteHighlightedTextDisabled,
        PaletteLinkDisabled,
        PaletteLinkVisitedDisabled,
        PaletteLightDisabled,
        PaletteMidlightDisabled,
        PaletteDarkDisabled,
        PaletteMidDisabled,
        PaletteShadowDisabled,
        IconsBaseColor,
        IconsDisabledColor,
        IconsInfoColor,
        IconsInfoToolBarColor,
        IconsWarningColor,
        IconsWarningToolBarColor,
        IconsErrorColor,
        IconsErrorToolBarColor,
        IconsRunColor,
        IconsRunToolBarColor,
        IconsStopColor,
        IconsStopToolBarColor,
        IconsInterruptColor,
        IconsInterruptToolBarColor,
        IconsDebugColor,
        IconsNavigationArrowsColor,
        IconsBuildHammerHandleColor,
        IconsBuildHammerHeadColor,
        IconsModeCommandActiveColor,
        IconsModeEditActiveColor,
        IconsModeDataActiveColor,
        IconsModeDebugActiveColor,
        IconsModeGraphicsActiveColor,
        IconsModeHelpActiveColor,
        IconsModeAnalyzeActiveColor,
        IconsCodeModelKeywordColor,
        IconsCodeModelClassColor,
        IconsCodeModelStructColor,
        IconsCodeModelFunctionColor,
        IconsCodeModelVariableColor,
        IconsCodeModelEnumColor,
        IconsCodeModelMacroColor,
        IconsCodeModelAttributeColor,
        IconsCodeModelUniformColor,
        IconsCodeModelVaryingColor,
        IconsCodeModelOverlayBackgroundColor,
        IconsCodeModelOverlayForegroundColor,
        // The underscore is part of the key, so the file has to spell it the same way.
        OutputPanes_DebugTextColor,
        OutputPanes_ErrorMessageTextColor,
        OutputPanes_MessageOutput,
        OutputPanes_NormalMessageTextColor,
        OutputPanes_StdErrTextColor,
        OutputPanes_StdOutTextColor,
        OutputPanes_WarningMessageTextColor,
        OutputPanes_TestPassTextColor,
        OutputPanes_TestFailTextColor,
        OutputPanes_TestXFailTextColor,
        OutputPanes_TestXPassTextColor,
        OutputPanes_TestSkipTextColor,
        OutputPanes_TestWarnTextColor,
        OutputPanes_TestFatalTextColor,
        OutputPanes_TestDebugTextColor,
        Debugger_LogWindow_LogInput,
        Debugger_LogWindow_LogStatus,
        Debugger_LogWindow_LogTime,
        Debugger_WatchItem_ValueNormal,
        Debugger_WatchItem_ValueInvalid,
        Debugger_WatchItem_ValueChanged,
        VcsBase_FileStatusUnknown_TextColor,
        VcsBase_FileAdded_TextColor,
        VcsBase_FileModified_TextColor,
        VcsBase_FileDeleted_TextColor,
        VcsBase_FileRenamed_TextColor,
        VcsBase_FileUnmerged_TextColor,
        Bookmarks_TextMarkColor,
        TextEditor_SearchResult_ScrollBarColor,
        TextEditor_CurrentLine_ScrollBarColor,
        Debugger_Breakpoint_TextMarkColor,
        ProjectExplorer_TaskError_TextMarkColor,
        ProjectExplorer_TaskWarn_TextMarkColor,
    };

    // Each name is a settings array in the "Gradients" group, whose elements need both "pos" and
    // "color"; an element lacking either ends the reading of the theme.
    enum Gradient { DetailsWidgetHeaderGradient };

    // Keys of the "ImageFiles" group. They are optional, since a missing one makes imageFile
    // return the caller's fallback.
    enum ImageFile {
        IconOverlayCSource,
        IconOverlayCppHeader,
        IconOverlayCppSource,
        IconOverlayPri,
        IconOverlayPrf,
        IconOverlayPro,
        StandardPixmapFileIcon,
        StandardPixmapDirIcon
    };

    // Keys of the "Flags" group, read in the order declared here up to the first one missing. A
    // new flag in the middle therefore cuts off those after it for each theme file that lacks it,
    // whereas one at the end leaves the rest as they were.
    enum Flag {
        DrawTargetSelectorBottom,
        DrawSearchResultWidgetFrame,
        DrawIndicatorBranch,
        DrawToolBarHighlights,
        DrawToolBarBorders,
        ComboBoxDrawTextShadow,
        // Decides whether palette() uses the Palette colours at all; without it they have no
        // effect there.
        DerivePaletteFromTheme,
        // Looked at only when the theme is installed. Set without DerivePaletteFromTheme, it puts
        // the application's starting palette back, because that is what palette() then returns.
        ApplyThemePaletteGlobally,
        FlatToolBars,
        FlatSideBarIcons,
        FlatProjectsMode,
        FlatMenuBar,
        ToolBarIconShadow,
        WindowColorAsBase
    };

    Q_ENUM(Color)
    Q_ENUM(Gradient)
    Q_ENUM(ImageFile)
    Q_ENUM(Flag)

    Q_INVOKABLE bool flag(Flag f) const;
    // Test the result with isValid before painting: the file can give "style" for a role, which
    // yields an invalid colour instead of a real one.
    Q_INVOKABLE QColor color(Color role) const;
    // The stops come in file order, and the list is empty if the file has no such array.
    QGradientStops gradient(Gradient role) const;
    // The path is returned as written in the file; it is not resolved against the theme's location
    // here, nor is the file checked to exist.
    QString imageFile(ImageFile imageFile, const QString& fallBack) const;

    // Built anew on each call from the starting palette, so the colours of a previously installed
    // theme do not leak into it.
    QPalette palette() const;
    QStringList preferredStyles() const;
    QString defaultTextEditorColorScheme() const;

    QString id() const;
    // The file name of the settings last read, and so not known before readSettings has run.
    QString filePath() const;
    // Reads as "unnamed" after loading a file without a ThemeName key.
    QString displayName() const;
    // Changes the name in memory only, and a later readSettings replaces it.
    void setDisplayName(const QString& displayName);

    // Moves through the groups of the settings passed in, which is why they are not const, and
    // leaves them at the level where they were. There is no return value: a failed check raises a
    // soft assertion and leaves the theme partly filled.
    void readSettings(QSettings& settings);

    // Static because it belongs to the application rather than to one theme; all themes build on
    // the same palette.
    static QPalette initialPalette();

  private:
    // Depends on the palette entries read so far, so the same text can give different colours
    // before and after the "Palette" group is loaded.
    QColor readNamedColor(const QString& color) const;

    // Created by both constructors and deleted by the destructor, so it is not null during a
    // theme's life. QObject forbids copying, which keeps two themes from sharing it.
    ThemePrivate* d;
};

// The installed theme; null until one is set.
Theme* applicationTheme();
// Installs the theme and takes it over, deleting the one it replaces.
void setApplicationTheme(Theme* theme);
// A parentless copy of the installed theme, owned by the caller.
Theme* copyOfApplicationTheme();

} // namespace Utils
