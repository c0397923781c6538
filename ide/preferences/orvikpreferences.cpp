/*
 * Edits the application's settings in a paged dialog. Its plain editors are registered by property
 * key, so that loadPageValues() and storePageValues() can move their values from and to the
 * PreferencesData store in one loop each. Graph profiles take another path: reloadProfiles()
 * copies the library's templates, the section editors work on the active profile's copy, and
 * storePageValues() hands the copies back. The sections are rebuilt for the profile being shown,
 * because they depend on its graph category. Pages must be built before values are loaded, and the
 * active profile's editors saved before another profile is shown.
 */
#include "preferences/orvikpreferences.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QMetaEnum>
#include <QtCore/QTextCodec>
#include <QtGui/QIcon>
#include <QtGui/QPainter>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QFontDialog>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QSlider>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

#include <Qsci/qsciscintilla.h>

#include "canvasbase/graphicsutil.h"
#include "canvasbase/iconfactory.h"
#include "common/colorselectdelegate.h"
#include "common/doubleslider.h"
#include "framework/icons/icon.h"
#include "framework/version.h"
#include "preferences/gfxnewprofiledialog.h"

// Positions in the page stack, set by the create functions from what addWidget() returns. They are
// static, so they can be read without a dialog object, but they hold 0 until a dialog has been
// constructed. The graphics index decides whether loading or storing a single page involves the
// graph profiles.
int OrvikPreferences::commandPageIndex = 0;
int OrvikPreferences::editPageIndex = 0;
int OrvikPreferences::dataPageIndex = 0;
int OrvikPreferences::debugPageIndex = 0;
int OrvikPreferences::graphicsPageIndex = 0;
int OrvikPreferences::advancedPageIndex = 0;

using P = PreferencesData;

namespace {

using FormRows = QList<QPair<QString, QWidget*>>;

QString messageTitle() {
    return QStringLiteral("ORVIK %1.%2").arg(orvik::VERSION_MAJOR).arg(orvik::VERSION_MINOR);
}

// Top left alignment keeps the contents together when the widget is larger than they are.
// setLayout() also makes the widget the parent of what the layout already holds, which is why the
// helpers below can fill a layout that has no owner yet.
void fillLayout(QWidget* widget, QLayout* layout) {
    widget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    layout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    widget->setLayout(layout);
}

// Rows appear in list order. The editors get a parent when fillLayout() installs the form on a
// widget.
QFormLayout* formLayout(const FormRows& rows) {
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight);
    for (const auto& [label, editor] : rows) form->addRow(label, editor);
    return form;
}

QWidget* createFormWidget(const FormRows& rows) {
    auto* widget = new QWidget;
    fillLayout(widget, formLayout(rows));
    return widget;
}

// A group passed in, such as one from titled(), keeps its title and receives the form; without one
// an untitled group is made.
QGroupBox* createFormGroup(const FormRows& rows, QGroupBox* group = nullptr) {
    if (!group) group = new QGroupBox;
    fillLayout(group, formLayout(rows));
    return group;
}

QHBoxLayout* hboxLayout(const QList<QWidget*>& widgets) {
    auto* box = new QHBoxLayout;
    for (QWidget* w : widgets) box->addWidget(w, 0);
    return box;
}

QGroupBox* createHBoxGroup(const QList<QWidget*>& widgets, QGroupBox* group = nullptr) {
    if (!group) group = new QGroupBox;
    fillLayout(group, hboxLayout(widgets));
    return group;
}

QWidget* createHBoxWidget(const QList<QWidget*>& widgets) {
    auto* widget = new QWidget;
    fillLayout(widget, hboxLayout(widgets));
    return widget;
}

QWidget* createVBoxWidget(const QList<QWidget*>& widgets) {
    auto* widget = new QWidget;
    auto* box = new QVBoxLayout;
    for (QWidget* w : widgets) box->addWidget(w);
    fillLayout(widget, box);
    return widget;
}

// Each tab stacks its widgets in one column. The widgets are created while the argument list is
// built, so their editors are already registered under their keys when this function runs.
QTabWidget* createTabWidget(const QList<QPair<QString, QList<QWidget*>>>& tabs) {
    auto* tabWidget = new QTabWidget;
    for (const auto& [title, widgets] : tabs) tabWidget->addTab(createVBoxWidget(widgets), title);
    tabWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return tabWidget;
}

QGroupBox* titled(const QString& title) {
    return new QGroupBox(title);
}

// The icon of a mode's selector: the picture, flat in the base colour, and
// in the mode's own colour when active. Without a theme there is no colour
// to draw with, and the rows go without icons.
QIcon modeRowIcon(const QString& image, Utils::Theme::Color active) {
    if (!Utils::applicationTheme()) return QIcon();
    return Icon::modeIcon(Icon(image), Icon({{image, Utils::Theme::IconsBaseColor}}),
                          Icon({{image, active}}));
}

// The graphics library's settings icon at the list's icon size (24, and
// 48 for a screen of twice the density): its images are of 16 and 32
// pixels, which a list draws unscaled, smaller than the rows' mode icons
// and with its text out of line with theirs.
QIcon advancedRowIcon() {
    // The 32 pixel picture is the source for both sizes, reduced to 24 and enlarged to 48 with
    // smooth scaling.
    const QPixmap source = IconFactory::icon(61).pixmap(32, 32);
    QIcon icon;
    for (const int side : {24, 48}) {
        QPixmap pixmap(side, side);
        // A new QPixmap has undefined contents, so it is cleared before the icon's translucent
        // parts are drawn over it.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(QRect(0, 0, side, side), source);
        // Painting has to end before the pixmap is copied into the icon, because a pixmap should
        // not be shared while a painter is active on it.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// Limits the width of the field, not what can be typed: 40 pixels are enough for the few digits of
// a tab size or a threshold.
void shortNumeric(QLineEdit* edit) {
    edit->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    edit->setMaximumWidth(40);
}

} // namespace

// The order of the steps matters. The pages are created before the first row is selected, because
// changePage() needs the stack and the title label, and the values are loaded last, when the
// editors have been registered.
OrvikPreferences::OrvikPreferences(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Preferences"));
    setWindowIcon(QIcon(QStringLiteral(":/images/orvik11_appicon.png")));

    m_pageList = new QListWidget;
    m_pageList->setViewMode(QListView::ListMode);
    m_pageList->setIconSize(QSize(24, 24));
    m_pageList->setSpacing(2);
    using Utils::Theme;
    // The row order must equal the order of the create calls below. changePage() uses the row
    // number as the stack index, so "Data" in row 2 shows the third page added.
    const QList<QPair<QString, QIcon>> rows = {
        {"Command", modeRowIcon(":/images/mode_command.png", Theme::IconsModeCommandActiveColor)},
        {"Edit", modeRowIcon(":/images/mode_edit.png", Theme::IconsModeEditActiveColor)},
        {"Data", modeRowIcon(":/images/mode_data.png", Theme::IconsModeDataActiveColor)},
        {"Debug", modeRowIcon(":/images/mode_debug.png", Theme::IconsModeDebugActiveColor)},
        {"Graphics",
         modeRowIcon(":/images/mode_graphics.png", Theme::IconsModeGraphicsActiveColor)},
        {"Advanced", advancedRowIcon()}};
    for (const auto& [name, icon] : rows) {
        auto* item = new QListWidgetItem(icon, name, m_pageList);
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    }
    // The column hint covers the widest row, frame and spacing are added for both sides, and the
    // sum is doubled. With a hint of 70, a frame of 1 and the spacing of 2, the minimum is 2 * (70
    // + 2 + 4) = 152 pixels.
    m_pageList->setMinimumWidth(2 * (m_pageList->sizeHintForColumn(0) +
                                     2 * m_pageList->frameWidth() + 2 * m_pageList->spacing()));
    connect(m_pageList, &QListWidget::currentItemChanged, this, &OrvikPreferences::changePage);

    m_pageTitle = new QLabel;
    QFont titleFont(QStringLiteral("Verdana"), 14);
    titleFont.setWeight(QFont::Bold);
    m_pageTitle->setFont(titleFont);

    m_pageStack = new QStackedWidget;
    createCommandPage();
    createEditPage();
    createDataPage();
    createDebugPage();
    createGraphicsPage();
    createAdvancedPage();

    // The change signal is already connected, so this selection also sets the title and shows the
    // first page.
    m_pageList->setCurrentRow(0);

    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel |
                             QDialogButtonBox::Apply | QDialogButtonBox::RestoreDefaults);
    connect(buttons, &QDialogButtonBox::clicked, this, &OrvikPreferences::buttonClicked);

    auto* column = new QVBoxLayout;
    column->addWidget(m_pageTitle);
    column->addWidget(m_pageStack);
    column->addWidget(buttons);
    auto* row = new QHBoxLayout;
    row->addWidget(m_pageList, 1, Qt::AlignLeft);
    row->addLayout(column, 3);
    setLayout(row);
    resize(620, 490);

    // A negative page means all pages. This call also runs reloadProfiles(), which fills the
    // profile list and has the graph sections built for the active profile.
    loadPageValues(-1);
}

// The property manager is emptied while its registered widgets still exist, since the base class
// destructor deletes the child widgets after this body. clearProfiles() then releases the
// templates the dialog still owns. After OK there are none, because storePageValues() has passed
// them on.
OrvikPreferences::~OrvikPreferences() {
    m_properties.clear();
    clearProfiles();
}

// ---- editors ----

QLineEdit* OrvikPreferences::textField(P::PreferenceProperty key, Kind kind) {
    // Editor and kind are entered together, here and in the other factory functions.
    // loadPageValues() and storePageValues() choose a static_cast by the kind, so a wrong pair
    // would treat the widget as another class. A key belongs to one editor: a second call with the
    // same key would replace the first one in the maps.
    auto* edit = new QLineEdit;
    m_editors.insert(key, edit);
    m_kinds.insert(key, kind);
    return edit;
}

QCheckBox* OrvikPreferences::checkBox(P::PreferenceProperty key, const QString& text) {
    auto* box = new QCheckBox(text);
    m_editors.insert(key, box);
    m_kinds.insert(key, Kind::Check);
    return box;
}

// The number beside each text is what gets stored, as the item's data. Texts and their order can
// change freely, but a changed number would no longer match the values already saved.
QComboBox* OrvikPreferences::dataList(P::PreferenceProperty key,
                                      const QList<QPair<QString, int>>& items) {
    auto* combo = new QComboBox;
    for (const auto& [text, data] : items) combo->addItem(text, data);
    combo->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    m_editors.insert(key, combo);
    m_kinds.insert(key, Kind::DataList);
    return combo;
}

// The button has no separate colour value: setButtonColor() writes the colour into its style
// sheet, and buttonColor() reads it back from there. The blank caption leaves just the coloured
// surface.
QPushButton* OrvikPreferences::makeColorButton(P::PreferenceProperty key) {
    auto* button = new QPushButton(QStringLiteral("  "));
    button->setFixedWidth(32);
    connect(button, &QPushButton::clicked, this, &OrvikPreferences::chooseColor);
    m_editors.insert(key, button);
    m_kinds.insert(key, Kind::Color);
    return button;
}

QWidget* OrvikPreferences::encodingList() {
    auto* combo = new QComboBox;
    // The aliases can make an entry very long. With this policy the width follows the minimum
    // contents length and not the longest entry.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(20);
    combo->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // A codec ISO-8859-1 with the alias latin1 becomes "ISO-8859-1 / latin1". This whole text is
    // stored and searched for again on loading, so a changed separator would stop saved values
    // from matching and break codecNameFromDisplayText().
    for (QTextCodec* codec : PreferencesData::instance().codecs()) {
        QString text = QString::fromLatin1(codec->name().constData());
        for (const QByteArray& alias : codec->aliases())
            text += QStringLiteral(" / ") + QString::fromLatin1(alias.constData());
        combo->addItem(text);
    }
    // "System" goes to the top unless an entry already has precisely this text. The match is exact
    // and respects case, so an entry with aliases after the name does not count.
    if (combo->findText(QStringLiteral("System"), Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
        combo->insertItem(0, QStringLiteral("System"));
    // The combo is registered and not the row returned to the form, since loading and storing cast
    // the editor to QComboBox.
    m_editors.insert(P::SrcDefaultTextEncoding, combo);
    m_kinds.insert(P::SrcDefaultTextEncoding, Kind::Encoding);
    // The store resolves the encoding once and keeps it for the run: the
    // row says that a change waits for the next start.
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(combo);
    auto* note = new QLabel(tr("(applies after a restart)"));
    note->setObjectName(QStringLiteral("restartNote"));
    layout->addWidget(note);
    return row;
}

// ---- pages ----

void OrvikPreferences::createCommandPage() {
    QLineEdit* bufferSize = textField(P::CmdBufferSize);
    bufferSize->setMaximumWidth(100);
    QLineEdit* threshold = textField(P::CmdAutocompleteThreshold);
    shortNumeric(threshold);
    // The engine home passes through the dialog unchanged; it has no row.
    QLineEdit* home = textField(P::CmdOrvikHome);
    home->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
    // No layout adopts this field, so the dialog becomes its parent and deletes it. It has to be
    // hidden explicitly, or it would appear on top of the dialog.
    home->setParent(this);
    home->hide();

    QWidget* page = createTabWidget(
        {{tr("Interface"),
          {createFormGroup({{tr("Output Buffer Size (lines):"), bufferSize},
                            {tr("Focus Output on I/O:"), checkBox(P::CmdSwitchPageOnExecute)}},
                           titled("General")),
           createFormGroup({{tr("Manual only (Ctrl+Space)"), checkBox(P::CmdAutocompleteManual)},
                            {tr("Threshold:"), threshold}},
                           titled("Autocompletion")),
           createFormGroup(
               {{tr("When executing a program, save these files:"),
                 dataList(P::CmdSaveFilesBehavior, {{"None", P::SaveOnRunNone},
                                                    {"The current file", P::SaveOnRunCurrent},
                                                    {"All unsaved files", P::SaveOnRunAll}})},
                {tr("Clicking the Run or Debug toolbar buttons:"),
                 dataList(P::CmdRunDebugButtonBehavior,
                          {{"Runs the current file", P::RunDebugRunCurrentFile},
                           {"Runs the last executed file", P::RunDebugRunLastFile}})}},
               titled("Behavior"))}},
         {tr("Notifications"),
          {createHBoxGroup({checkBox(P::CmdNotifyWaitForInput, "Waiting on input"),
                            checkBox(P::CmdNotifyError, "On Error"),
                            checkBox(P::CmdNotifyEndJob, "End of Program")},
                           titled("Show Alert")),
           createHBoxGroup({checkBox(P::CmdSoundWaitForInput, "Waiting on input"),
                            checkBox(P::CmdSoundError, "On Error"),
                            checkBox(P::CmdSoundEndJob, "End of Program")},
                           titled("Play Sound Effect"))}}});
    // The position returned here is the number that currentIndex() later gives to Apply and
    // Restore Defaults for this page.
    commandPageIndex = m_pageStack->addWidget(page);
}

void OrvikPreferences::createEditPage() {
    QLineEdit* tabSize = textField(P::SrcTabSize, Kind::Number);
    shortNumeric(tabSize);
    QLineEdit* threshold = textField(P::SrcAutocompleteThreshold, Kind::Number);
    shortNumeric(threshold);
    QCheckBox* globals = checkBox(P::SrcHighlightGlobals);
    globals->setToolTip(
        QStringLiteral("Highlight global variables referenced inside procedures with a "
                       "colored box."));
    QCheckBox* safeWrite = checkBox(P::SrcSafeWrite);
    safeWrite->setToolTip(
        QStringLiteral("Use safe writing when saving file. Disable if having problems with "
                       "Dropbox/OneDrive/Google Drive, or other network shares."));

    // A further colour needs just one more entry here: the loop below makes its button and
    // registers it under the key.
    const QList<QPair<QString, P::PreferenceProperty>> colors = {
        {tr("Current Line:"), P::SrcColorCurrentLine},
        {tr("Default Text:"), P::SrcColorForeground},
        {tr("Background:"), P::SrcColorBackground},
        {tr("Keywords:"), P::SrcColorKeywords},
        {tr("Comments:"), P::SrcColorComments},
        {tr("Find in Selection BG:"), P::SrcColorFindHighlight},
        {tr("Word Highlight:"), P::SrcColorWordHighlight},
        {tr("Numbers:"), P::SrcColorNumbers},
        {tr("Operators:"), P::SrcColorOperator},
        {tr("Strings:"), P::SrcColorStrings},
        {tr("Functions:"), P::SrcColorFunctions},
        {tr("Preprocessor:"), P::SrcColorPreProcessor},
        {tr("Selection BG:"), P::SrcColorSelBackground},
        {tr("Find Match:"), P::SrcColorFindMatchBackground},
    };
    FormRows colorRows;
    for (const auto& [label, key] : colors) colorRows.append({label, makeColorButton(key)});
    colorRows.append({tr("Bold function definitions:"), checkBox(P::SrcColorFunctionsBold)});

    // The completion sources carry QScintilla's own enum values as their data, so the stored
    // number can be used with the editor component without a translation table.
    QWidget* page = createTabWidget(
        {{tr("Editor"),
          {createFormGroup({{tr("Tab Size:"), tabSize},
                            {tr("Use Tabs for Indentation:"), checkBox(P::SrcUseTabs)},
                            {tr("Auto Indentation:"), checkBox(P::SrcAutoIndent)},
                            {tr("Show Line Numbers:"), checkBox(P::SrcLineNumbers)},
                            {tr("Highlight Current Line:"), checkBox(P::SrcLineHighlight)},
                            {tr("Highlight Globals in Procs:"), globals},
                            {tr("Safe Write:"), safeWrite},
                            {tr("Default Encoding:"), encodingList()},
                            {tr("Directory on <b>File > Open</b>:"),
                             dataList(P::SrcFileOpenBehavior,
                                      {{"Current File Directory", P::OpenCurrentFileDir},
                                       {"Current Working Directory", P::OpenCurrentWorkingDir}})}},
                           titled("General")),
           createFormGroup(
               {{tr("Use source:"), dataList(P::SrcAutocompleteSource,
                                             {{"All", QsciScintilla::AcsAll},
                                              {"ORVIK Library", QsciScintilla::AcsAPIs},
                                              {"Current Document", QsciScintilla::AcsDocument}})},
                {tr("Manual only (Ctrl+Space)"), checkBox(P::SrcAutocompleteManual)},
                {tr("Threshold:"), threshold}},
               titled("Autocompletion"))}},
         {tr("Colors"), {createFormGroup(colorRows, titled("Colors"))}},
         {tr("Project View"),
          {createFormGroup(
               {{tr("Watcher refresh delay (ms):"),
                 textField(P::SrcProjectViewWatcherRefreshDelay)},
                {tr("Watcher audit delay (ms):"), textField(P::SrcProjectViewWatcherAuditDelay)},
                {tr("Show current working directory node:"),
                 checkBox(P::SrcProjectViewShowCurrentWorkingDir)},
                {tr("File extensions to show:"), textField(P::SrcProjectViewFilters)}},
               titled("General")),
           createFormGroup({{tr("Maximum file count (0 is unlimited):"),
                             textField(P::SrcProjectViewLocateMaxItems)},
                            {tr("Background file worker timeout (ms):"),
                             textField(P::SrcProjectViewLocateTimeout)}},
                           titled("Locate"))}}});
    editPageIndex = m_pageStack->addWidget(page);
}

void OrvikPreferences::createDataPage() {
    // The 6 shows until the constructor's load replaces it. The digits hint guides on-screen
    // keyboards, and the limit of two characters caps the precision at 99.
    QLineEdit* precision = textField(P::MtxPrecision, Kind::Number);
    precision->setText(QStringLiteral("6"));
    precision->setInputMethodHints(Qt::ImhDigitsOnly);
    precision->setMaximumWidth(40);
    precision->setMaxLength(2);
    QWidget* page = createTabWidget(
        {{tr("General"),
          {createFormGroup(
              {{tr("Cell Format:"),
                dataList(P::MtxFormat,
                         {{"Decimal", 1}, {"Scientific", 2}, {"Compact", 3}, {"String", 4}})},
               {tr("Precision:"), precision}},
              titled("General"))}}});
    dataPageIndex = m_pageStack->addWidget(page);
}

void OrvikPreferences::createDebugPage() {
    QWidget* page = createTabWidget(
        {{tr("General"),
          {createFormGroup(
              {{tr("Keep editor centered when stepping:"), checkBox(P::DbgCenterEditor)},
               {tr("Close temporary source files on debugging exit:"),
                checkBox(P::DbgCloseTempSourceFiles)},
               {tr("Use tooltips while debugging:"), checkBox(P::DbgUseTooltips)},
               {tr("Revert to source mode after debugging:"), checkBox(P::DbgRevertMode)}},
              titled("General"))}},
         {tr("Colors"),
          {createFormGroup({{tr("Active Line:"), makeColorButton(P::DbgColorCurrentLine)}},
                           titled("Colors"))}}});
    debugPageIndex = m_pageStack->addWidget(page);
}

void OrvikPreferences::createGraphicsPage() {
    // The label ends the first row with "then" and the next row has no label, so the two lists
    // read as one sentence, such as "Open a new tab then Show a notification".
    auto* then = new QLabel(QStringLiteral(" then"));
    QWidget* tabRow = createHBoxWidget(
        {dataList(P::GfxNewGraphTabBehavior, {{"Reuse existing tab", P::GraphTabReuseTab},
                                              {"Open a new tab", P::GraphTabOpenNewTab}}),
         then});
    // The inner box has margins of its own, which would push the list out of line with the editors
    // in the other rows.
    tabRow->layout()->setContentsMargins(0, 0, 0, 0);
    // TIFF compression passes through the dialog unchanged; it has no row.
    QCheckBox* tiff = checkBox(P::GfxTiffCompression);
    // As with the engine home on the command page, the dialog is made the parent because no layout
    // takes the box.
    tiff->setParent(this);
    tiff->hide();
    // The Profiles tab starts out empty. Its two group functions create the lists and the section
    // stack, and reloadProfiles() fills them when the values are loaded.
    QWidget* page = createTabWidget(
        {{tr("General"),
          {createFormGroup(
              {{tr("When a graph is added:"), tabRow},
               {QString(), dataList(P::GfxNewGraphNotification,
                                    {{"Change to graphics page", P::GraphNotificationSwitchPages},
                                     {"Show a notification", P::GraphNotificationAlert},
                                     {"Do nothing", P::GraphNotificationNone}})},
               {tr("Undock page if debugging:"), checkBox(P::GfxNewGraphUndockPage)}},
              titled("General"))}},
         {tr("Profiles"), {profilesGroup(), graphSettingsGroup()}}});
    graphicsPageIndex = m_pageStack->addWidget(page);
}

QWidget* OrvikPreferences::profilesGroup() {
    m_profileList = new QComboBox;
    m_profileList->setMinimumContentsLength(20);
    auto* note = new QLabel;
    auto* copy = new QPushButton(QStringLiteral("&Copy..."));
    m_deleteProfile = new QPushButton(QStringLiteral("&Delete"));
    // This signal also fires when code changes the index or adds the first item, so the functions
    // that do so block it. gfxDeleteProfile() leaves it unblocked and relies on it to move on to
    // another profile.
    connect(m_profileList, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &OrvikPreferences::setGfxActiveProfile);
    connect(copy, &QPushButton::clicked, this, &OrvikPreferences::gfxCopyProfile);
    connect(m_deleteProfile, &QPushButton::clicked, this, &OrvikPreferences::gfxDeleteProfile);
    auto* row = new QHBoxLayout;
    row->setAlignment(Qt::AlignRight | Qt::AlignTop);
    row->addWidget(m_profileList, 3, Qt::AlignLeft);
    row->addWidget(note, 0, Qt::AlignLeft);
    row->addWidget(copy, 0, Qt::AlignRight);
    row->addWidget(m_deleteProfile, 0, Qt::AlignRight);
    auto* group = new QGroupBox(QStringLiteral("Profiles"));
    group->setLayout(row);
    return group;
}

// Makes the frame of the settings area. Its sections come from updateGraphLayout(), which replaces
// them to suit the category of the profile being shown.
QWidget* OrvikPreferences::graphSettingsGroup() {
    m_sectionList = new QListWidget;
    m_sectionList->setFixedWidth(130);
    m_sectionTitle = new QLabel(QStringLiteral("General"));
    QFont font(QStringLiteral("Verdana"), 12);
    font.setWeight(QFont::Bold);
    m_sectionTitle->setFont(font);
    m_sectionStack = new QStackedWidget;
    connect(m_sectionList, &QListWidget::currentItemChanged, this,
            &OrvikPreferences::changeGfxPage);
    auto* column = new QVBoxLayout;
    column->addWidget(m_sectionTitle);
    column->addWidget(m_sectionStack);
    auto* row = new QHBoxLayout;
    row->setSpacing(20);
    row->addWidget(m_sectionList);
    row->addLayout(column);
    auto* group = new QGroupBox(QStringLiteral("Graph Settings"));
    group->setLayout(row);
    return group;
}

void OrvikPreferences::createAdvancedPage() {
    QCheckBox* autoLoad = checkBox(P::OptAutoLoad);
    QCheckBox* autoDelete = checkBox(P::OptAutoDelete);
    // Without autoload there is nothing to delete automatically; only a
    // click couples the two, loading the page does not.
    connect(
        autoLoad, &QCheckBox::clicked, this,
        [autoDelete](bool checked) {
            // Unchecking Auto Load clears Auto Delete; checking it again does not bring the
            // earlier state back.
            if (!checked) autoDelete->setChecked(false);
        },
        Qt::DirectConnection);

    QLineEdit* conda = textField(P::OptCondaHome);
    conda->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
    auto* browse = new QPushButton(QStringLiteral("&Browse"));
    browse->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    // The lambda drops the bool that comes with the clicked signal, so the setter runs with its
    // default argument.
    connect(browse, &QPushButton::clicked, this, [this] { setOptCondaHome(); });
    QWidget* condaRow = createHBoxWidget({conda, browse});
    condaRow->layout()->setContentsMargins(0, 0, 0, 0);

    QWidget* page = createTabWidget(
        {{tr("Compiler"),
          {createFormGroup({{tr("Auto Load:"), autoLoad},
                            {tr("Auto Delete:"), autoDelete},
                            {tr("Load ORVIK Library:"), checkBox(P::OptOrvikLib)},
                            {tr("Load User Library:"), checkBox(P::OptUserLib)},
                            {tr("Declare Warnings:"), checkBox(P::OptDeclareWarn)},
                            {tr("Line Number Tracking:"), checkBox(P::OptLineDebug)},
                            {tr("Trace:"), dataList(P::OptTrace, {{"Off", P::TraceOff},
                                                                  {"File", P::TraceFile},
                                                                  {"Line", P::TraceLine},
                                                                  {"Symbol", P::TraceSymbol}})}},
                           titled("General")),
           createFormGroup({{tr("Enable:"), checkBox(P::OptTranslate)}},
                           titled("Dataloop Translation"))}},
         {tr("Network"),
          {createFormGroup({{tr("Use System Proxy:"), checkBox(P::OptUseSystemProxy)}},
                           titled("General"))}},
         {tr("Package Manager"),
          {createFormGroup({{tr("Conda Path:"), condaRow},
                            {tr("Auto Clear Cache:"), checkBox(P::OptCondaAutoClearCache)}},
                           titled("Package Manager"))}}});
    advancedPageIndex = m_pageStack->addWidget(page);
}

// ---- moving values ----

void OrvikPreferences::loadPageValues(int page) {
    // Copies stored values into the editors of one page, or of all pages when `page` is negative.
    // Properties without an editor are skipped. The loop runs from CmdBufferSize up to, but not
    // including, LastProperty, as does the one in storePageValues(), so a property outside this
    // range would be neither loaded nor stored.
    const PreferencesData& store = PreferencesData::instance();
    for (int k = P::CmdBufferSize; k < P::LastProperty; ++k) {
        const auto key = P::PreferenceProperty(k);
        QWidget* editor = m_editors.value(key);
        // pageOf() has to agree with the positions in the page stack, since Apply and Restore
        // Defaults pass currentIndex() as the page.
        if (!editor || (page >= 0 && PreferencesData::pageOf(key) != page)) continue;
        const QVariant value = store.value(key);
        switch (m_kinds.value(key)) {
        case Kind::Text:
            static_cast<QLineEdit*>(editor)->setText(value.toString());
            break;
        // The text is normalised through toInt(): a stored "08" appears as 8, and text that is not
        // a whole number appears as 0.
        case Kind::Number:
            static_cast<QLineEdit*>(editor)->setText(QString::number(value.toString().toInt()));
            break;
        case Kind::Check:
            static_cast<QCheckBox*>(editor)->setChecked(value.toBool());
            break;
        // The search is for the stored number, not for a row. In the cell format list 3 selects
        // "Compact", while a number that is not in the list gives -1 and leaves the combo without
        // a selection.
        case Kind::DataList: {
            auto* combo = static_cast<QComboBox*>(editor);
            combo->setCurrentIndex(combo->findData(value.toInt()));
            break;
        }
        // The whole display text is compared, case included. A text that no entry has, for
        // instance that of a codec missing on this system, selects the first row.
        case Kind::Encoding: {
            auto* combo = static_cast<QComboBox*>(editor);
            const int at =
                combo->findText(value.toString(), Qt::MatchExactly | Qt::MatchCaseSensitive);
            combo->setCurrentIndex(at < 0 ? 0 : at);
            break;
        }
        case Kind::Color:
            setButtonColor(static_cast<QPushButton*>(editor), value.toString());
        }
    }
    // A full load takes new copies of the profiles from the library. Restore Defaults on the
    // graphics page comes through the second branch: the working copies stay, and the editors of
    // the active profile receive the default values.
    if (page < 0)
        reloadProfiles();
    else if (page == graphicsPageIndex)
        restoreGraphDefaults();
}

// Writes the editors of one page, or of all pages when `page` is negative, to the store and then
// saves it. The kinds mirror those in loadPageValues(), so a new kind needs a case in both
// functions.
void OrvikPreferences::storePageValues(int page) {
    PreferencesData& store = PreferencesData::instance();
    for (int k = P::CmdBufferSize; k < P::LastProperty; ++k) {
        const auto key = P::PreferenceProperty(k);
        QWidget* editor = m_editors.value(key);
        if (!editor || (page >= 0 && PreferencesData::pageOf(key) != page)) continue;
        switch (m_kinds.value(key)) {
        // Number fields are stored as the text that was typed; the conversion takes place on the
        // next load.
        case Kind::Text:
        case Kind::Number:
            store.setValue(key, static_cast<QLineEdit*>(editor)->text());
            break;
        case Kind::Check:
            store.setValue(key, static_cast<QCheckBox*>(editor)->isChecked());
            break;
        case Kind::DataList:
            store.setValue(key, static_cast<QComboBox*>(editor)->currentData());
            break;
        case Kind::Encoding:
            store.setValue(key, static_cast<QComboBox*>(editor)->currentText());
            break;
        case Kind::Color:
            store.setValue(key, buttonColor(static_cast<QPushButton*>(editor)));
        }
    }
    // The profiles belong to the graphics page. The section editors are written into the active
    // template first, because setProfiles() gives the templates away and the dialog must not write
    // to them afterwards.
    if (page < 0 || page == graphicsPageIndex) {
        store.setValue(P::GfxActiveTheme, m_activeProfile);
        saveProfileEditors(m_activeProfile);
        // The library takes the templates over; the copy forgets them.
        GraphPreferencesData::instance()->setProfiles(m_profiles);
        // A plain clear() and not clearProfiles(), which would release templates that now belong
        // to the library.
        m_profiles.clear();
        // After Apply the dialog stays open and needs new copies to work on. The reload finds the
        // same profile again through the GfxActiveTheme value set above. With OK the dialog closes
        // and the map stays empty.
        if (page == graphicsPageIndex) reloadProfiles();
    }
    store.save();
}

// The role tells the buttons apart, and Qt gives RestoreDefaults the reset role. The role is asked
// of the box that sent the signal, so a direct call, which has no such sender, does nothing.
void OrvikPreferences::buttonClicked(QAbstractButton* button) {
    auto* box = qobject_cast<QDialogButtonBox*>(sender());
    if (!box) return;
    switch (box->buttonRole(button)) {
    case QDialogButtonBox::AcceptRole:
        accept();
        break;
    case QDialogButtonBox::RejectRole:
        reject();
        break;
    case QDialogButtonBox::ApplyRole:
        applyPreferences();
        break;
    case QDialogButtonBox::ResetRole:
        restoreDefaultValues();
        break;
    default:
        break;
    }
}

// OK stores all pages, including those not looked at, before the base class closes the dialog. It
// does not emit pagePreferencesChanged(), which belongs to Apply.
void OrvikPreferences::accept() {
    storePageValues(-1);
    QDialog::accept();
}

// Stores the visible page alone; edits on other pages stay in their widgets until that page is
// applied or OK is pressed. The signal comes after the storing, so its receivers can read the new
// values.
void OrvikPreferences::applyPreferences() {
    storePageValues(m_pageStack->currentIndex());
    emit pagePreferencesChanged();
}

// Shows the defaults of the visible page without making them permanent. The store holds them just
// long enough for loadPageValues() to read them and then gets its kept values back, so Cancel
// still leaves the settings as they were. Returning between these steps would leave the defaults
// in the store.
void OrvikPreferences::restoreDefaultValues() {
    PreferencesData& store = PreferencesData::instance();
    const QHash<int, QVariant> kept = store.values();
    const int page = m_pageStack->currentIndex();
    store.setDefaults(page);
    loadPageValues(page);
    store.setValues(kept);
}

// `current` is null when the list loses its current item. The previous one is used then, so that
// the title and the page still belong together.
void OrvikPreferences::changePage(QListWidgetItem* current, QListWidgetItem* previous) {
    QListWidgetItem* item = current ? current : previous;
    if (!item) return;
    m_pageStack->setCurrentIndex(m_pageList->row(item));
    m_pageTitle->setText(item->text());
}

void OrvikPreferences::curveTabChanged(int index) {
    m_curveTab = index - 1;
}

// ---- colours and fonts ----

QString OrvikPreferences::buttonColor(const QPushButton* button) {
    // Takes what follows the last colon. From "border: 1px solid #000; background-color:#102030"
    // it reads #102030 and returns #ff102030, with the alpha part first. A button that was given
    // no colour returns a null string, which pickButtonColor() tests for.
    const QString sheet = button->styleSheet();
    if (sheet.isEmpty()) return QString();
    const QString name = sheet.mid(sheet.lastIndexOf(QLatin1Char(':')) + 1).trimmed();
    return QColor(name).name(QColor::HexArgb);
}

// A plain colour such as "#ff102030" is wrapped in a style sheet, while text with a colon after
// its first character is taken as a complete one. The background colour has to stay the last
// declaration, because buttonColor() reads from the last colon. Empty text keeps the present
// colour.
void OrvikPreferences::setButtonColor(QPushButton* button, const QString& color) {
    if (color.isEmpty()) return;
    const int colon = color.indexOf(QLatin1Char(':'));
    if (colon <= 0)
        button->setStyleSheet(QStringLiteral("border: 1px solid #000; background-color:") + color);
    else
        button->setStyleSheet(color);
    button->setToolTip(color);
}

// Cancelling makes getColor() return an invalid colour, and the button then stays as it is. The
// name is written with its alpha part because the colour dialog lets the user set transparency.
void OrvikPreferences::pickButtonColor(QPushButton* button, const QString& title) {
    const QString current = buttonColor(button);
    const QColor initial = current.isNull() ? QColor() : QColor(current);
    const QColor chosen =
        QColorDialog::getColor(initial, nullptr, title, QColorDialog::ShowAlphaChannel);
    if (chosen.isValid()) setButtonColor(button, chosen.name(QColor::HexArgb));
}

// The label itself holds the chosen font: chooseFont() reads it back from the label as the
// starting choice.
void OrvikPreferences::setFontLabel(QLabel* label, const QFont& font) {
    label->setFont(font);
    label->setText(font.family());
}

// One slot serves the buttons made by makeColorButton(). sender() tells which one was clicked, so
// a direct call has no effect.
void OrvikPreferences::chooseColor() {
    if (auto* button = qobject_cast<QPushButton*>(sender()))
        pickButtonColor(button, QStringLiteral("Select Color"));
}

void OrvikPreferences::chooseFont() {
    // The button refers to its label through the dynamic property "label", so the slot needs no
    // list of pairs. Without that property nothing happens, and on Cancel `ok` is false and the
    // label keeps its font.
    auto* button = qobject_cast<QPushButton*>(sender());
    if (!button) return;
    auto* label = qobject_cast<QLabel*>(button->property("label").value<QObject*>());
    if (!label) return;
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, label->font(), nullptr, QString());
    if (ok) setFontLabel(label, font);
}

// ---- path pickers ----

void OrvikPreferences::setCmdOrvikHome(const QString& ovHome) {
    // A path passed in is entered as it is. An empty one opens a file dialog that starts from the
    // present text, and cancelling it keeps that text.
    auto* edit = static_cast<QLineEdit*>(m_editors.value(P::CmdOrvikHome));
    if (!ovHome.isEmpty()) {
        edit->setText(ovHome);
        return;
    }
    const QString file = QFileDialog::getOpenFileName(this, tr("Please locate orvik.cfg"),
                                                      edit->text(), tr("ORVIK Config (*.cfg)"));
    if (file.isEmpty()) return;
    const QFileInfo info(file);
    if (info.exists() && info.fileName().toLower() == QLatin1String("orvik.cfg")) {
        // Cutting the length of the file name off "/opt/orvik/orvik.cfg" leaves "/opt/orvik/",
        // closing slash included.
        const QString path = info.absoluteFilePath();
        edit->setText(path.left(path.size() - info.fileName().size()));
        return;
    }
    QMessageBox::critical(this, messageTitle(),
                          QStringLiteral("File doesn't exist or is not named orvik.cfg"),
                          QMessageBox::Ok);
}

void OrvikPreferences::setOptCondaHome(const QString& condaHome) {
    // A path passed in is entered unchanged. An empty one asks for a folder, starting from the
    // present text, and a cancelled dialog leaves the field alone.
    auto* edit = static_cast<QLineEdit*>(m_editors.value(P::OptCondaHome));
    if (!condaHome.isEmpty()) {
        edit->setText(condaHome);
        return;
    }
    const QString dir = QFileDialog::getExistingDirectory(
        this, QStringLiteral("Select Conda Installation"), edit->text(), QFileDialog::ShowDirsOnly);
    if (dir.isEmpty()) return;
    // The package tools run this folder's bin/conda: keep the chosen
    // installation folder itself, not the folder that contains it.
    edit->setText(QDir::toNativeSeparators(QDir::cleanPath(dir)));
}

// ---- graph profiles ----

namespace {

// Case is ignored, so both the name as shown and the lower-case key of a profile can be tested
// here.
bool isBuiltInProfile(const QString& name) {
    return GraphPreferencesData::RESERVED_THEMES.contains(name, Qt::CaseInsensitive);
}

// A template of the dialog's own, sharing no memory with `source`.
qwtGraph* copyTemplate(const qwtGraph* source) {
    qwtGraph* copy = nullptr;
    GraphicsUtil::copyGraph(copy, source);
    return copy;
}

// A graph record of zeros with five curves of zeros.
qwtGraph* blankTemplate() {
    auto* graph = new qwtGraph();
    // Five curves match the series sections with the ids 9 to 13, which edit the curves 0 to 4.
    // The curve count has to equal the length of the array.
    graph->curves = new qwtCurve[5]();
    graph->curveCount = 5;
    return graph;
}

void validationError(QWidget* parent, const QString& text) {
    QMessageBox::critical(parent, QStringLiteral("Validation Error"), text, QMessageBox::Ok);
}

} // namespace

// Releases the templates and then drops the entries. This is right just while the dialog owns
// them, so storePageValues() empties the map itself after handing them over.
void OrvikPreferences::clearProfiles() {
    for (const GraphProfile& profile : std::as_const(m_profiles))
        if (profile.graph) GraphicsUtil::clearGraph(profile.graph);
    m_profiles.clear();
}

// Replaces the working copies with new ones from the library, which drops profile edits that were
// not stored.
void OrvikPreferences::reloadProfiles() {
    clearProfiles();
    {
        // Clearing the combo changes its current index; blocking the signal keeps
        // setGfxActiveProfile() out of a half finished reload.
        const QSignalBlocker blocker(m_profileList);
        m_profileList->clear();
    }
    const QMap<QString, GraphProfile> library = GraphPreferencesData::instance()->profiles();
    for (auto it = library.constBegin(); it != library.constEnd(); ++it) {
        const GraphProfile& source = it.value();
        // The entry goes in before addProfileItem() is called, because that function looks up the
        // theme in m_profiles. A missing template stays null, and showProfile() then leaves the
        // sections as they are.
        m_profiles.insert(it.key(),
                          GraphProfile{source.name, source.theme,
                                       source.graph ? copyTemplate(source.graph) : nullptr,
                                       GraphicsUtil::graphCategoryFromTheme(source.theme)});
        addProfileItem(source.name);
    }
    // Set before an item is selected below. setGfxActiveProfile() then finds the same name and
    // saves nothing; otherwise the editors, which still show values from before the reload, could
    // be written over the new copy.
    m_activeProfile =
        PreferencesData::instance().value(P::GfxActiveTheme, "XY").toString().toLower();
    if (m_profileList->count() == 0) return;
    // Items keep their lower-case name under UserRole + 1, so the lowered name can be matched
    // exactly. If the stored profile no longer exists, the first item is taken.
    const int found = m_profileList->findData(m_activeProfile, Qt::UserRole + 1,
                                              Qt::MatchExactly | Qt::MatchCaseSensitive);
    setGfxActiveProfile(found < 0 ? 0 : found);
}

// Returns the row of the new item. A profile "Trend" of the theme "XY" is listed as "Trend (XY)",
// a built-in one with "(Default)" after its name. The item carries the name as written and, one
// role further, in lower case, which is the key into m_profiles.
int OrvikPreferences::addProfileItem(const QString& name) {
    const QString text = isBuiltInProfile(name)
                             ? name + QStringLiteral(" (Default)")
                             : name + QStringLiteral(" (") +
                                   m_profiles.value(name.toLower()).theme + QStringLiteral(")");
    // The first item added to an empty combo becomes the current one. Unblocked, that would
    // activate a profile before the caller has finished its own steps.
    const QSignalBlocker blocker(m_profileList);
    const int index = m_profileList->count();
    m_profileList->addItem(text, name);
    m_profileList->setItemData(index, name.toLower(), Qt::UserRole + 1);
    return index;
}

// Makes another profile the edited one. The editors of the old profile are saved first, then the
// active name changes, and then showProfile() rebuilds the sections. Saving later would read
// editors that already belong to the new profile. An index of -1, as from an empty list, is
// ignored.
void OrvikPreferences::setGfxActiveProfile(int index) {
    if (index < 0) return;
    {
        // Code may pass an index that the combo does not show yet. The blocker keeps
        // setCurrentIndex() from calling this function a second time.
        const QSignalBlocker blocker(m_profileList);
        m_profileList->setCurrentIndex(index);
    }
    const QString name = m_profileList->itemData(index, Qt::UserRole + 1).toString();
    // If the profile stays the same nothing is saved, and showProfile() fills the editors from its
    // template again.
    if (name.compare(m_activeProfile, Qt::CaseInsensitive) != 0) {
        saveProfileEditors(m_activeProfile);
        m_activeProfile = name;
    }
    m_deleteProfile->setEnabled(!isBuiltInProfile(name));
    showProfile(name);
}

void OrvikPreferences::addProfile(const QString& name, const QString& theme,
                                  const QString& source) {
    // `source` has to be the lower-case key to be found among the items. Its template is copied,
    // so later edits of one profile do not reach the other. When no source or no template is
    // found, the profile starts from blankTemplate().
    qwtGraph* graph = nullptr;
    if (!source.isEmpty() &&
        m_profileList->findData(source, Qt::UserRole + 1,
                                Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0) {
        const GraphProfile from = m_profiles.value(source.toLower());
        if (from.graph) graph = copyTemplate(from.graph);
    }
    if (!graph) graph = blankTemplate();
    // The entry has to exist before addProfileItem() reads its theme and setGfxActiveProfile()
    // shows it.
    m_profiles.insert(name.toLower(), GraphProfile{name, theme, graph,
                                                   GraphicsUtil::graphCategoryFromTheme(theme)});
    setGfxActiveProfile(addProfileItem(name));
}

// The copy takes over the theme of the active profile and with it the graph category. Names are
// compared by their lower-case key, so "Trend" is refused when "trend" exists. A refusal shows its
// message and ends the attempt; the name is not asked for again.
void OrvikPreferences::gfxCopyProfile() {
    bool ok = false;
    const QString name =
        QInputDialog::getText(this, QStringLiteral("Copy Profile"), QStringLiteral("New Name"),
                              QLineEdit::Normal, QString(), &ok);
    if (!ok) return;
    if (name.isEmpty())
        validationError(this, QStringLiteral("Empty profile names are not allowed"));
    else if (isBuiltInProfile(name))
        validationError(this, QStringLiteral("Reserved profile names are not allowed"));
    else if (m_profiles.contains(name.toLower()))
        validationError(this, QStringLiteral("Profile name already exists"));
    else
        addProfile(name, m_profiles.value(m_activeProfile).theme, m_activeProfile);
}

void OrvikPreferences::gfxNewProfile() {
    GfxNewProfileDialog ask(GraphPreferencesData::RESERVED_THEMES, this);
    if (ask.exec() != QDialog::Accepted) return;
    // An existing name would replace that profile in the working copy and
    // leave two list items on one key: it is refused as a copy is.
    if (m_profiles.contains(ask.profileName().toLower())) {
        validationError(this, QStringLiteral("Profile name already exists"));
        return;
    }
    addProfile(ask.profileName(), ask.graphType(), ask.graphType());
    // The new profile is already the active one. On the graphics page this call therefore puts the
    // default values of its category into its editors.
    restoreDefaultValues();
}

// A profile whose name equals its theme, case ignored, is kept. The entry is erased before the
// list item is removed, because the removal makes the combo select another item.
// setGfxActiveProfile() then tries to save under the old name, finds no entry and skips it; with
// the entry still there it would write into a released template.
void OrvikPreferences::gfxDeleteProfile() {
    const auto it = m_profiles.find(m_activeProfile);
    if (it == m_profiles.end() || it->name.compare(it->theme, Qt::CaseInsensitive) == 0) return;
    if (it->graph) GraphicsUtil::clearGraph(it->graph);
    m_profiles.erase(it);
    const int item =
        m_profileList->findData(m_activeProfile, Qt::UserRole + 1, Qt::MatchFixedString);
    if (item >= 0) m_profileList->removeItem(item);
}

// ---- graph settings sections ----

namespace {

using GP = GraphicsPropertyManager;

// Puts an editor and its check box into one form field, without the extra margins of the inner
// box.
QWidget* checkedRow(QWidget* editor, QWidget* check) {
    QWidget* row = createHBoxWidget({editor, check});
    row->layout()->setContentsMargins(0, 0, 0, 0);
    return row;
}

QColor itemColor(const QListWidgetItem* item) {
    return item->background().color();
}

// The background brush holds the colour itself and is what itemColor() reads; the text is just its
// name. The formats differ in the alpha part: opaque red is "#ffff0000" as HexArgb and "#ff0000"
// as HexRgb.
void setItemColor(QListWidgetItem* item, const QColor& color, QColor::NameFormat format) {
    item->setText(color.name(format));
    item->setBackground(QBrush(color));
}

} // namespace

// Chooses the widget by the type of the property and ties it to the property and index, so that
// loadAll() and saveAll() can reach it. For curve properties the index is the curve number,
// otherwise 0. A type without a case here gives null.
QWidget* OrvikPreferences::createPropertyEditor(GP::GraphicsProperty property, int index) {
    switch (GP::propertyType(property)) {
    case GP::GraphicsLineEditProperty:
        return m_properties.createLineEdit(property, index, 32);
    case GP::GraphicsComboBoxProperty:
        return m_properties.createComboBox(property, index, QStringList(), 150);
    case GP::GraphicsCheckBoxProperty:
        return m_properties.createCheckBox(property, index, "");
    case GP::GraphicsSliderProperty: {
        auto* slider = new QSlider(Qt::Horizontal);
        slider->setFixedWidth(100);
        // Without tracking, the value changes when the handle is released and not throughout the
        // drag.
        slider->setTracking(false);
        slider->setRange(0, 100);
        // The manager's create functions are not used for a slider, so it has to be registered
        // explicitly; otherwise its value would be neither loaded nor saved.
        m_properties.registerComponent(property, index, slider);
        return slider;
    }
    case GP::GraphicsColorProperty:
        return m_properties.createColorButton(property, index);
    case GP::GraphicsFontProperty:
        return m_properties.createFontLabel(property, index);
    default:
        return nullptr;
    }
}

// createAxisPage() asks for this during a rebuild, so m_activeProfile must already name the
// profile being shown. Without such a profile the result is whatever an empty theme name maps to.
GraphicsUtil::Category OrvikPreferences::currentProfileCategory() const {
    const auto it = m_profiles.constFind(m_activeProfile);
    if (it == m_profiles.constEnd()) return GraphicsUtil::graphCategoryFromTheme(QString());
    return GraphicsUtil::Category(it->category);
}

// List row and stack page are linked by the id and not by position: the item keeps it under
// UserRole, and m_sections maps it to the page. The mapped widget is the scroll area, which takes
// ownership of `page`.
void OrvikPreferences::addGraphSection(const QString& title, int id, QWidget* page) {
    auto* item = new QListWidgetItem(title, m_sectionList);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    item->setData(Qt::UserRole, id);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setAutoFillBackground(true);
    scroll->setWidget(page);
    m_sectionStack->addWidget(scroll);
    m_sections.insert(id, scroll);
}

// Discards the present sections, builds those of `category`, and returns to the section with the
// same id if the new set has it. Values still in the old widgets are lost, so saveProfileEditors()
// has to run beforehand if they matter.
void OrvikPreferences::updateGraphLayout(GraphicsUtil::Category category) {
    const QListWidgetItem* current = m_sectionList->currentItem();
    // The id is read now because clearing the list deletes the item. With no current item, -1
    // matches no section and the first row is chosen.
    const int remembered = current ? current->data(Qt::UserRole).toInt() : -1;
    {
        const QSignalBlocker blocker(m_sectionList);
        // The manager has to forget the widgets before they go away. deleteLater() puts the
        // deletion off until control is back in the event loop.
        m_properties.clear();
        for (QWidget* section : std::as_const(m_sections)) {
            m_sectionStack->removeWidget(section);
            section->deleteLater();
        }
        m_sections.clear();
        m_sectionList->clear();
        // Both point into the sections just discarded. buildGraphSection() sets them again if the
        // new set has such a page; null tells the colour and example functions that it has not.
        m_colorLevels = nullptr;
        m_contourExample = nullptr;
        QList<int> ids;
        // Surface plots get the Z axis (5) and the surface page (8), contour plots the legend (2)
        // and the contour page (7), and both have the colour levels (6). The other categories get
        // five series sections instead.
        if (category == GraphicsUtil::Surface)
            ids = {0, 1, 3, 4, 5, 6, 8};
        else if (category == GraphicsUtil::Contour)
            ids = {0, 1, 2, 3, 4, 6, 7};
        else
            ids = {0, 1, 2, 3, 4, 9, 10, 11, 12, 13};
        // From 9 on the id encodes the curve: id 11 builds curve 2, which is titled "Series 3".
        for (int id : ids) buildGraphSection(id, category, id >= 9 ? id - 9 : 0);
    }
    int row = 0;
    for (int i = 0; i < m_sectionList->count(); ++i)
        if (m_sectionList->item(i)->data(Qt::UserRole).toInt() == remembered) {
            row = i;
            break;
        }
    if (m_sectionList->count() > 0) {
        m_sectionList->setCurrentRow(row);
        // Called directly because setCurrentRow() sends no signal when the row is already current.
        changeGfxPage(m_sectionList->item(row), nullptr);
    }
}

// Builds one section and adds it to the list and the stack. `curve` matters for the ids 9 to 13
// alone. Editors are tied to their property when they are made, so a form can be rearranged
// without touching loading or saving.
void OrvikPreferences::buildGraphSection(int id, GraphicsUtil::Category category, int curve) {
    using C = GraphicsUtil;
    auto editor = [this](GP::GraphicsProperty p, int index = 0) {
        return createPropertyEditor(p, index);
    };
    switch (id) {
    case 0: {
        QList<QWidget*> column = {
            createFormWidget({{tr("Background Color:"), editor(GP::GeneralBGColor)}})};
        // These are curve properties shown once for the graph and tied to curve index 0.
        // CurveBarWidth stands for the width of the bars here and for that of the boxes in the
        // next group.
        if (category == C::Bar)
            column << createFormGroup(
                {{tr("Bar Behavior:"),
                  m_properties.createComboBox(GP::CurveBarStacked, 0, {}, 150)},
                 {tr("Bar Width:"), m_properties.createLineEdit(GP::CurveBarWidth, 0, 60)}},
                titled("Bar Misc"));
        if (category == C::Box)
            column << createFormGroup(
                {{tr("Box Width:"), m_properties.createLineEdit(GP::CurveBarWidth, 0, 60)},
                 {tr("Jitter Range:"), m_properties.createLineEdit(GP::CurveJitterRange, 0, 60)},
                 {tr("Box Group Spacing:"),
                  m_properties.createLineEdit(GP::CurveBoxGroupSpacing, 0, 60)}},
                titled("Box Misc"));
        addGraphSection(tr("General"), id, createVBoxWidget(column));
        break;
    }
    case 1: {
        QLineEdit* caption = m_properties.createLineEdit(GP::TitleCaption, 0, 250);
        caption->setPlaceholderText(QStringLiteral("Enter graph caption"));
        addGraphSection(tr("Title"), id,
                        createFormWidget({{tr("Label:"), caption},
                                          {tr("Font:"), editor(GP::TitleFont)},
                                          {tr("Color:"), editor(GP::TitleColor)},
                                          {tr("Interpreter:"), editor(GP::TitleInterpreter)}}));
        break;
    }
    case 2: {
        QWidget* enabled = editor(GP::LegendEnabled);
        // createPropertyEditor() returns a plain QWidget, hence the cast. toggled is also sent
        // when code changes the box, so the position editors follow a loaded value as well as a
        // click.
        if (auto* box = qobject_cast<QCheckBox*>(enabled))
            connect(box, &QCheckBox::toggled, this, &OrvikPreferences::updateGfxLegendOptions);
        auto* opacity = new QSlider(Qt::Horizontal);
        opacity->setFixedWidth(100);
        opacity->setRange(0, 100);
        opacity->setTracking(false);
        // Shown until a profile's own value is loaded.
        opacity->setValue(75);
        m_properties.registerComponent(GP::LegendOpacity, 0, opacity);
        auto* tabs = new QTabWidget;
        tabs->addTab(createFormWidget({{tr("Enabled:"), enabled},
                                       {tr("Font:"), editor(GP::LegendFont)},
                                       {tr("Color:"), editor(GP::LegendColor)},
                                       {tr("BG Color:"), editor(GP::LegendBGColor)},
                                       {tr("Opacity:"), opacity},
                                       {tr("Interpreter:"), editor(GP::LegendInterpreter)}}),
                     tr("General"));
        tabs->addTab(createFormWidget({{tr("Label:"), m_properties.createLineEdit(
                                                          GP::LegendTitleCaption, 0, 250)},
                                       {tr("Font:"), editor(GP::LegendTitleFont)},
                                       {tr("Color:"), editor(GP::LegendTitleColor)},
                                       {tr("Interpreter:"), editor(GP::LegendTitleInterpreter)}}),
                     tr("Title"));
        tabs->addTab(
            createFormWidget({{tr("Vertical Pos:"), editor(GP::LegendPositionVertical)},
                              {tr("Horizontal Pos:"), editor(GP::LegendPositionHorizontal)},
                              {tr("Inside/Outside:"), editor(GP::LegendPositionInside)},
                              {tr("Orientation:"), editor(GP::LegendPositionOrientation)}}),
            tr("Position"));
        tabs->addTab(createFormWidget({{tr("Border Style:"), editor(GP::LegendBorderStyle)},
                                       {tr("Border Color:"), editor(GP::LegendBorderColor)},
                                       {tr("Border Width:"), editor(GP::LegendBorderWidth)}}),
                     tr("Border"));
        addGraphSection(tr("Legend"), id, tabs);
        break;
    }
    case 3:
        addGraphSection(tr("X-Axis"), id, createAxisPage(XAxis));
        break;
    case 4:
        addGraphSection(tr("Y-Axis"), id, createAxisPage(YAxis));
        break;
    case 5:
        addGraphSection(tr("Z-Axis"), id, createZAxisPage());
        break;
    case 6:
        addGraphSection(tr("Colors"), id, createColorLevelPage());
        break;
    case 7: {
        QLineEdit* precision = m_properties.createLineEdit(GP::ContourLabelsPrecision, 0, 32);
        precision->setMaximumWidth(100);
        // Two characters allow up to 99, while the example below the field is drawn with at most
        // 16 decimals.
        precision->setMaxLength(2);
        QComboBox* format = m_properties.createComboBox(GP::ContourLabelsFormat, 0, {}, 150);
        auto* example = new QLabel;
        example->setWordWrap(true);
        m_contourExample = example;
        // The combo reports changes made by code too, whereas textEdited reports typing alone.
        // That is why showProfile() refreshes the example itself after loading.
        connect(format, qOverload<int>(&QComboBox::currentIndexChanged), this,
                &OrvikPreferences::updateGfxContourExample);
        connect(precision, &QLineEdit::textEdited, this,
                &OrvikPreferences::updateGfxContourExample);
        addGraphSection(
            tr("Contour Only"), id,
            createFormWidget(
                {{tr("Level Count:"), m_properties.createLineEdit(GP::ZLevelCount, 0, 100)},
                 {tr("Line Width (px):"), m_properties.createLineEdit(GP::CurveLineWidth, 0, 32)},
                 {tr("Show Labels:"), editor(GP::ContourLabelsShow)},
                 {tr("Label Font:"), editor(GP::ContourLabelsFont)},
                 {tr("Label Format:"), format},
                 {tr("Label Precision:"), precision},
                 {tr("Label Example:"), example}}));
        break;
    }
    case 8: {
        // Lighting runs from 1 to 10 (the graph's own scale), not over the
        // 0 to 100 of the other sliders; both show their value as a tooltip.
        auto surfaceSlider = [this](GP::GraphicsProperty property, int minimum, int maximum) {
            auto* slider = new DoubleSlider(Qt::Horizontal);
            slider->setFixedWidth(100);
            slider->setTracking(false);
            slider->setRange(minimum, maximum);
            m_properties.registerComponent(property, 0, slider);
            return slider;
        };
        addGraphSection(
            tr("Surface Only"), id,
            createFormWidget({{tr("Show Wireframe:"), editor(GP::SurfaceWireframeShow)},
                              {tr("Lighting:"), surfaceSlider(GP::SurfaceLighting, 1, 10)},
                              {tr("Camera Angle:"), editor(GP::SurfaceCameraAngle)},
                              {tr("Zoom Level:"), surfaceSlider(GP::SurfaceZoomLevel, 0, 100)}}));
        break;
    }
    case 9:
    case 10:
    case 11:
    case 12:
    case 13: {
        // The category decides what a series offers. Scatter plots gain a jitter range but have no
        // line style or symbol outline, and bar and area plots have no symbol group.
        const bool bar = category == C::Bar, scatter = category == C::Scatter;
        FormRows general = {
            {tr("Legend Text:"), m_properties.createLineEdit(GP::CurveLabel, curve, 150)}};
        if (scatter)
            general.append({tr("Jitter Range:"),
                            m_properties.createLineEdit(GP::CurveJitterRange, curve, 60)});
        QWidget* lineColor = editor(GP::CurveLineColor, curve);
        // In bar plots the line and the fill can each take over the other's colour, so both colour
        // editors get a check box beside them.
        if (bar)
            lineColor = checkedRow(lineColor, m_properties.createCheckBox(GP::CurveSyncLineColor,
                                                                          curve, "Use Fill Color"));
        FormRows line = {{tr("Color:"), lineColor},
                         {tr("Width (px):"), editor(GP::CurveLineWidth, curve)}};
        if (!scatter) line.append({tr("Style:"), editor(GP::CurveLineStyle, curve)});
        QWidget* fillColor = editor(GP::CurveFillColor, curve);
        if (bar)
            fillColor = checkedRow(fillColor, m_properties.createCheckBox(GP::CurveSyncFillColor,
                                                                          curve, "Use Line Color"));
        QList<QWidget*> column = {
            createFormGroup(general, titled("General")), createFormGroup(line, titled("Line")),
            createFormGroup({{tr("Color:"), fillColor},
                             {tr("Opacity:"), editor(GP::CurveFillOpacity, curve)},
                             {tr("Pattern:"), editor(GP::CurveFillPattern, curve)}},
                            titled(scatter || category == C::XY ? "Symbol Fill" : "Fill"))};
        // Box plots use the symbol settings for their outliers, which is why the group has another
        // title there.
        if (!bar && category != C::Area) {
            FormRows symbol = {{tr("Symbol:"), editor(GP::CurveSymbol, curve)},
                               {tr("Size (px):"), editor(GP::CurveSymbolWidth, curve)}};
            if (!scatter) {
                symbol.append(
                    {tr("Outline Color:"),
                     checkedRow(editor(GP::CurveSymbolLineColor, curve),
                                m_properties.createCheckBox(GP::CurveSymbolSyncSymbolLineColor,
                                                            curve, "Use Line Color"))});
                symbol.append(
                    {tr("Thickness (px):"),
                     checkedRow(editor(GP::CurveSymbolLineWidth, curve),
                                m_properties.createCheckBox(GP::CurveSymbolSyncSymbolLineWidth,
                                                            curve, "Use Line Width"))});
            }
            column << createFormGroup(symbol, titled(category == C::Box ? "Outliers" : "Symbol"));
        }
        addGraphSection(QStringLiteral("Series %1").arg(curve + 1), id, createVBoxWidget(column));
        break;
    }
    default:
        break;
    }
}

QWidget* OrvikPreferences::createAxisPage(AxisName axis) {
    // The enum key is the first half of the property names: XAxis with "Label" gives "XAxisLabel".
    // Renaming an AxisName value or a property would break this lookup at run time without any
    // message from the compiler.
    const QString prefix = QString::fromLatin1(QMetaEnum::fromType<AxisName>().valueToKey(axis));
    auto property = [this, &prefix](const char* suffix) {
        return m_properties.propertyFromString(prefix + QLatin1String(suffix));
    };
    auto editor = [this, &property](const char* suffix) {
        return createPropertyEditor(property(suffix), 0);
    };
    // Created before the category is tested because both layouts use it. Surface plots show the
    // label and nothing else, the other categories the three tabs below.
    QLineEdit* label = m_properties.createLineEdit(property("Label"), 0, 150);
    if (currentProfileCategory() == GraphicsUtil::Surface)
        return createFormGroup({{tr("Label:"), label}}, titled("General"));
    FormRows line = {{tr("Style:"), editor("LineStyle")},
                     {tr("Color:"), editor("LineColor")},
                     {tr("Width (px):"), editor("LineWidth")}};
    // Polar plots get no choice for the tick display.
    if (currentProfileCategory() != GraphicsUtil::Polar)
        line.append({tr("Display Tics:"), editor("LineTicksDisplay")});
    auto* tabs = new QTabWidget;
    tabs->addTab(createVBoxWidget(
                     {createFormGroup({{tr("Show Axis:"),
                                        m_properties.createComboBox(property("Show"), 0, {}, 150)},
                                       {tr("Label:"), label}},
                                      titled("General")),
                      createFormGroup({{tr("Font:"), editor("LabelFont")},
                                       {tr("Color:"), editor("LabelColor")},
                                       {tr("Interpreter:"), editor("LabelInterpreter")}},
                                      titled("Caption"))}),
                 QStringLiteral("General"));
    tabs->addTab(createVBoxWidget({createFormGroup({{tr("Font:"), editor("NumberFont")},
                                                    {tr("Color:"), editor("NumberColor")}},
                                                   titled("Numbers")),
                                   createFormGroup(line, titled("Line"))}),
                 QStringLiteral("Numbers / Line"));
    tabs->addTab(
        createVBoxWidget(
            {createFormGroup({{tr("Grid Style:"), editor("GridLineStyle")},
                              {tr("Grid Color:"), editor("GridLineColor")},
                              {tr("Grid Width (px):"), editor("GridLineWidth")}},
                             titled("Major Grid Lines")),
             createFormGroup({{tr("Minor Grid Style:"), editor("MinorGridLineStyle")},
                              {tr("Minor Grid Color:"), editor("MinorGridLineColor")},
                              {tr("Minor Grid Width (px):"), editor("MinorGridLineWidth")}},
                             titled("Minor Grid Lines"))}),
        QStringLiteral("Grid Lines"));
    return tabs;
}

// Used for surface plots, whose section list contains the id 5. The properties are named directly
// and not put together from a prefix as in createAxisPage().
QWidget* OrvikPreferences::createZAxisPage() {
    return createVBoxWidget(
        {createFormGroup({{tr("Label:"), m_properties.createLineEdit(GP::ZAxisLabel, 0, 150)}},
                         titled("General")),
         createFormGroup({{tr("Font:"), createPropertyEditor(GP::ZAxisLabelFont, 0)},
                          {tr("Color:"), createPropertyEditor(GP::ZAxisLabelColor, 0)}},
                         titled("Caption")),
         createFormGroup({{tr("Grid Style:"), createPropertyEditor(GP::ZAxisGridLineStyle, 0)},
                          {tr("Grid Color:"), createPropertyEditor(GP::ZAxisGridLineColor, 0)}},
                         titled("Grid Lines"))});
}

QWidget* OrvikPreferences::createColorLevelPage() {
    auto* list = new QListWidget;
    // Dragging an item changes the order of the levels. Nothing else has to be updated, since
    // saveProfileEditors() reads the list from top to bottom.
    list->setDragDropMode(QAbstractItemView::InternalMove);
    list->setDropIndicatorShown(true);
    list->setMaximumWidth(100);
    list->setFixedHeight(155);
    // Each level is drawn in its own colour, as the graphics page's contour
    // colour dialog draws it.
    list->setItemDelegate(new ColorSelectDelegate(list));
    list->setCursor(Qt::PointingHandCursor);
    list->setToolTip(QStringLiteral("Click and drag to change color order"));
    // The model index sent with the signal is dropped; editColorLevel() works on the current item,
    // which the double click has just set.
    connect(list, &QListWidget::doubleClicked, this, &OrvikPreferences::editColorLevel);
    // Kept for the slots and for saving. updateGraphLayout() sets it back to null when this page
    // is discarded.
    m_colorLevels = list;
    // The table gives the order of the buttons from top to bottom. Storing the slot as a member
    // pointer lets one loop make and connect them.
    const QList<std::tuple<int, const char*, void (OrvikPreferences::*)()>> buttons = {
        {56, "Add a color", &OrvikPreferences::addColorLevel},
        {54, "Remove selected color", &OrvikPreferences::deleteColorLevel},
        {74, "Edit selected color", &OrvikPreferences::editColorLevel},
        {64, "Move the selected color up one in the ordering list",
         &OrvikPreferences::moveLevelColorUp},
        {65, "Move the selected color down one in the ordering list",
         &OrvikPreferences::moveLevelColorDown}};
    auto* column = new QVBoxLayout;
    column->setAlignment(Qt::AlignTop);
    for (const auto& [icon, tip, slot] : buttons) {
        auto* button = new QPushButton(IconFactory::icon(icon), QString());
        button->setToolTip(QString::fromLatin1(tip));
        connect(button, &QPushButton::clicked, this, slot);
        column->addWidget(button);
    }
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    row->setSizeConstraint(QLayout::SetFixedSize);
    row->addWidget(list);
    row->addLayout(column);
    auto* page = new QWidget;
    page->setLayout(row);
    return page;
}

// The page is found through the id kept in the item, so list and stack need not have the same
// order. An id that is not in m_sections changes the title alone.
void OrvikPreferences::changeGfxPage(QListWidgetItem* current, QListWidgetItem* previous) {
    QListWidgetItem* item = current ? current : previous;
    if (!item) return;
    m_sectionTitle->setText(item->text());
    if (QWidget* section = m_sections.value(item->data(Qt::UserRole).toInt()))
        m_sectionStack->setCurrentWidget(section);
}

// Just the position editors follow the check box; fonts, colours and border can still be edited
// while the legend is off.
void OrvikPreferences::updateGfxLegendOptions(bool enabled) {
    for (GP::GraphicsProperty p : {GP::LegendPositionVertical, GP::LegendPositionHorizontal,
                                   GP::LegendPositionInside, GP::LegendPositionOrientation})
        m_properties.setPropertyWidgetEnabled(p, enabled, 0);
}

// Formats four sample numbers with the chosen format and precision. Outside contour plots there is
// no example label, and the call returns at once.
void OrvikPreferences::updateGfxContourExample() {
    if (!m_contourExample) return;
    const int precision =
        qMin(m_properties.propertyValue(GP::ContourLabelsPrecision, 0).toInt(), 16);
    const int entry = m_properties.propertyValue(GP::ContourLabelsFormat, 0).toInt();
    const QStringList& flags = GraphPreferencesData::SCI_FORMAT_FLAGS;
    // The stored format is a position in SCI_FORMAT_FLAGS. A position outside the list or an empty
    // entry leaves the example as it was.
    if (entry < 0 || entry >= flags.size() || flags[entry].isEmpty()) return;
    const char format = flags[entry].at(0).toLatin1();
    if (format == 0) return;
    QStringList values;
    // The samples cover a tiny and an ordinary value of either sign. With the format 'e' and
    // precision 3, the first becomes 1.235e-07 and the second 1.235e+00.
    for (double v : {1.2345678e-07, 1.23456789876543, -0.000123456789, -1.234567777777})
        values << QString::number(v, format, precision);
    m_contourExample->setText(QStringLiteral("<html><head/><body>") +
                              values.join(QStringLiteral("<br/>")) +
                              QStringLiteral("</body></html>"));
}

// The new level goes to the end of the list, whatever is selected, and becomes the current item so
// that the move buttons act on it. A cancelled colour dialog adds nothing.
void OrvikPreferences::addColorLevel() {
    if (!m_colorLevels) return;
    const QColor color = QColorDialog::getColor(Qt::white, this, QStringLiteral("Select Color"),
                                                QColorDialog::ShowAlphaChannel);
    if (!color.isValid()) return;
    auto* item = new QListWidgetItem(m_colorLevels);
    setItemColor(item, color, QColor::HexArgb);
    m_colorLevels->setCurrentItem(item);
}

// Serves the edit button and the double click. The dialog starts from the colour in the item's
// background, and cancelling keeps it.
void OrvikPreferences::editColorLevel() {
    if (!m_colorLevels || !m_colorLevels->currentItem()) return;
    QListWidgetItem* item = m_colorLevels->currentItem();
    const QColor color = QColorDialog::getColor(
        itemColor(item), this, QStringLiteral("Select Color"), QColorDialog::ShowAlphaChannel);
    if (color.isValid()) setItemColor(item, color, QColor::HexArgb);
}

void OrvikPreferences::deleteColorLevel() {
    // The last level stays: a contour needs at least one colour.
    if (!m_colorLevels || m_colorLevels->count() == 1 || !m_colorLevels->currentItem()) return;
    // takeItem() removes the item from the list but does not delete it, so that is done here.
    delete m_colorLevels->takeItem(m_colorLevels->currentRow());
}

void OrvikPreferences::moveLevelColorUp() {
    if (!m_colorLevels) return;
    const int row = m_colorLevels->currentRow();
    if (row < 1 || row >= m_colorLevels->count()) return;
    // takeItem() closes the gap before the item goes back in. From row 2 it is inserted at row 1,
    // and the item that was there moves down to row 2. The first row cannot move up and is turned
    // away above.
    m_colorLevels->insertItem(row - 1, m_colorLevels->takeItem(row));
    // Taking the item out makes another one current. Selecting it again lets repeated clicks move
    // the same colour further.
    m_colorLevels->setCurrentRow(row - 1);
}

void OrvikPreferences::moveLevelColorDown() {
    if (!m_colorLevels) return;
    const int row = m_colorLevels->currentRow();
    if (row < 0 || row >= m_colorLevels->count() - 1) return;
    // After the item is taken from row 1, the one that followed it has moved up to row 1.
    // Inserting at row 2 therefore puts the item behind it. The last row is turned away above.
    m_colorLevels->insertItem(row + 1, m_colorLevels->takeItem(row));
    m_colorLevels->setCurrentRow(row + 1);
}

// Replaces the whole list, keeping the given order. Without a colour page, as for categories other
// than surface and contour, it does nothing. The format affects the visible text alone, since
// saving reads the background.
void OrvikPreferences::fillColorLevels(const QStringList& colors, QColor::NameFormat format) {
    if (!m_colorLevels) return;
    m_colorLevels->clear();
    for (const QString& name : colors)
        setItemColor(new QListWidgetItem(m_colorLevels), QColor(name), format);
}

// Shows the template of one profile. The sections are built first, since loadAll() fills the
// editors registered at that moment. Without a template the function returns and the earlier
// sections stay.
void OrvikPreferences::showProfile(const QString& name) {
    const GraphProfile profile = m_profiles.value(name.toLower());
    if (!profile.graph) return;
    const auto category = GraphicsUtil::Category(profile.category);
    updateGraphLayout(category);
    m_properties.loadAll(profile.graph, category);
    // Loading sets the precision field by code, which does not send textEdited, so the example is
    // brought up to date here.
    if (category == GraphicsUtil::Contour) updateGfxContourExample();
    // The colour list is not one of the registered property editors, so it is filled separately,
    // just as saveProfileEditors() reads it separately.
    if (category == GraphicsUtil::Surface || category == GraphicsUtil::Contour)
        fillColorLevels(GP::readSetting(profile.graph, GP::ZLevelColors, 0).toStringList(),
                        QColor::HexArgb);
}

// Writes the editors on screen into the template of `name`. They have to belong to that profile,
// which setGfxActiveProfile() ensures by calling this before it changes sections. An unknown name
// or a missing template is ignored.
void OrvikPreferences::saveProfileEditors(const QString& name) {
    const auto it = m_profiles.constFind(name.toLower());
    if (it == m_profiles.constEnd() || !it->graph) return;
    const auto category = GraphicsUtil::Category(it->category);
    m_properties.saveAll(it->graph, category);
    // Without the list (another category's sections are shown) the template
    // keeps its levels.
    if ((category == GraphicsUtil::Surface || category == GraphicsUtil::Contour) && m_colorLevels) {
        // The colours come from the item backgrounds and not from their texts, so they are saved
        // with alpha even after fillColorLevels() has shown them in the shorter format.
        QStringList colors;
        for (int i = 0; i < m_colorLevels->count(); ++i)
            colors << itemColor(m_colorLevels->item(i)).name(QColor::HexArgb);
        GP::writeSetting(it->graph, colors, GP::ZLevelColors, 0);
    }
}

// Resets the editors of the active profile to the defaults of its category. Its template is not
// touched here; it takes the values over when saveProfileEditors() runs, on storing or on a change
// to another profile.
void OrvikPreferences::restoreGraphDefaults() {
    const GraphicsUtil::Category category = currentProfileCategory();
    m_properties.resetDefaultValues(category);
    // As in showProfile(), the colour list needs its own step because resetDefaultValues() covers
    // the registered editors.
    if (category == GraphicsUtil::Surface || category == GraphicsUtil::Contour)
        fillColorLevels(GP::propertyDefaultValue(GP::ZLevelColors, category, 0).toStringList(),
                        QColor::HexRgb);
}
