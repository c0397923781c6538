// The modal preferences dialog: six pages (Command, Edit, Data, Debug,
// Graphics, Advanced) chosen from a list, moving values between their
// editors and the preferences store page by page. Apply stores the page
// shown and announces it; OK stores every page; Restore Defaults shows the
// page's built-in defaults without storing them.
#pragma once

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QPair>
#include <QtCore/QPointer>
#include <QtGui/QColor>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>

#include "canvasbase/graphicsutil.h"
#include "properties/graphicspropertymanager.h"

#include "preferences/graphpreferencesdata.h"
#include "preferences/preferencesdata.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QStackedWidget;

class OrvikPreferences : public QDialog {
    Q_OBJECT

  public:
    enum AxisName { XAxis = 0, YAxis = 1 };
    Q_ENUM(AxisName)

    // The position of each page in the page stack, set by its builder; 0
    // until the first dialog is built.
    static int commandPageIndex;
    static int editPageIndex;
    static int dataPageIndex;
    static int debugPageIndex;
    static int graphicsPageIndex;
    static int advancedPageIndex;

    explicit OrvikPreferences(QWidget* parent = nullptr);
    ~OrvikPreferences() override;

    // One page by its index, or every page for -1.
    void loadPageValues(int page);
    // Stores the page's editors (every page for -1), then saves the store.
    void storePageValues(int page);

    // The colour a colour button shows, as #AARRGGBB; null when it has none.
    static QString buttonColor(const QPushButton* button);
    static void setButtonColor(QPushButton* button, const QString& color);
    static void pickButtonColor(QPushButton* button, const QString& title);
    static void setFontLabel(QLabel* label, const QFont& font);

    QListWidget* pageList() const { return m_pageList; }
    QStackedWidget* pageStack() const { return m_pageStack; }
    QLabel* pageTitle() const { return m_pageTitle; }
    // The editor of a key, for the tests and for the pages that link editors.
    QWidget* editorOf(PreferencesData::PreferenceProperty key) const {
        return m_editors.value(key);
    }
    // The curve whose settings are being edited: the curve tab's index
    // less one (curveTabChanged), -1 for the tab before the curves.
    int editedCurve() const { return m_curveTab; }
    QComboBox* profileList() const { return m_profileList; }
    QPushButton* deleteProfileButton() const { return m_deleteProfile; }
    // The working copy of the graph profiles, by lower-case name, and the
    // name of the one shown.
    const QMap<QString, GraphProfile>& workingProfiles() const { return m_profiles; }
    QString activeProfile() const { return m_activeProfile; }

    // Rebuilds the working copy from the graphics library and selects the
    // stored active profile.
    void reloadProfiles();
    // Adds a profile (a copy of the one listed under `source`, else a blank
    // one) and shows it.
    void addProfile(const QString& name, const QString& theme, const QString& source);
    int addProfileItem(const QString& name);
    // Shows the profile's settings in the sections of its category.
    void showProfile(const QString& name);
    // Writes the shown editors into the profile's template.
    void saveProfileEditors(const QString& name);
    GraphicsUtil::Category currentProfileCategory() const;
    QListWidget* sectionList() const { return m_sectionList; }
    QLabel* sectionTitle() const { return m_sectionTitle; }
    QListWidget* colorLevelList() const { return m_colorLevels; }
    QLabel* contourExample() const { return m_contourExample; }
    GraphicsPropertyManager& propertyManager() { return m_properties; }

  signals:
    void pagePreferencesChanged();

  public slots:
    void accept() override;
    void restoreDefaultValues();
    // An empty path asks for a directory with a dialog.
    void setCmdOrvikHome(const QString& ovHome = QString());
    void setOptCondaHome(const QString& condaHome = QString());

  private slots:
    void updateGfxLegendOptions(bool enabled);
    void updateGraphLayout(GraphicsUtil::Category category);
    void changePage(QListWidgetItem* current, QListWidgetItem* previous);
    void changeGfxPage(QListWidgetItem* current, QListWidgetItem* previous);
    void applyPreferences();
    void chooseColor();
    void chooseFont();
    void curveTabChanged(int index);
    void updateGfxContourExample();
    void addColorLevel();
    void deleteColorLevel();
    void editColorLevel();
    void moveLevelColorUp();
    void moveLevelColorDown();
    void setGfxActiveProfile(int index);
    void gfxNewProfile();
    void gfxDeleteProfile();
    void gfxCopyProfile();

  private:
    void buttonClicked(QAbstractButton* button);
    enum class Kind { Text, Number, Check, DataList, Encoding, Color };

    void createCommandPage();
    void createEditPage();
    void createDataPage();
    void createDebugPage();
    void createGraphicsPage();
    void createAdvancedPage();

    QLineEdit* textField(PreferencesData::PreferenceProperty key, Kind kind = Kind::Text);
    QCheckBox* checkBox(PreferencesData::PreferenceProperty key, const QString& text = QString());
    QComboBox* dataList(PreferencesData::PreferenceProperty key,
                        const QList<QPair<QString, int>>& items);
    QPushButton* makeColorButton(PreferencesData::PreferenceProperty key);
    // The encoding list in a row with its restart note.
    QWidget* encodingList();
    QWidget* profilesGroup();
    QWidget* graphSettingsGroup();
    void clearProfiles();
    QWidget* createPropertyEditor(GraphicsPropertyManager::GraphicsProperty property, int index);
    void addGraphSection(const QString& title, int id, QWidget* page);
    // Section ids 0-13; 9-13 are the series of curves 0-4.
    void buildGraphSection(int id, GraphicsUtil::Category category, int curve);
    QWidget* createAxisPage(AxisName axis);
    QWidget* createZAxisPage();
    QWidget* createColorLevelPage();
    void fillColorLevels(const QStringList& colors, QColor::NameFormat format);
    // The Graphics page's share of Restore Defaults.
    void restoreGraphDefaults();

    QListWidget* m_pageList = nullptr;
    QStackedWidget* m_pageStack = nullptr;
    QLabel* m_pageTitle = nullptr;
    // Every editor by its key, and the kind that says how it loads and stores.
    QHash<int, QWidget*> m_editors;
    QHash<int, Kind> m_kinds;
    int m_curveTab = 0;
    QComboBox* m_profileList = nullptr;
    QPushButton* m_deleteProfile = nullptr;
    QMap<QString, GraphProfile> m_profiles;
    QString m_activeProfile;
    GraphicsPropertyManager m_properties;
    QListWidget* m_sectionList = nullptr;
    QLabel* m_sectionTitle = nullptr;
    QStackedWidget* m_sectionStack = nullptr;
    QHash<int, QWidget*> m_sections;
    // They go with their sections at a rebuild; a guarded pointer never
    // reaches a deleted list.
    QPointer<QListWidget> m_colorLevels;
    QPointer<QLabel> m_contourExample;
};
