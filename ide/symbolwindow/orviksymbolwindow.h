// The editor window of one workspace symbol: its table, the "Format" menu,
// plane selectors for N-dimensional arrays, a "Navigate" tree of a
// structure's members, the scope, type and dimensions in the status bar, and
// the "Manage and Filter" panel whose pending column edits, row filters and
// transformations become Orvik code run like a typed command, over the
// symbol or into a new one. A column type picked in the panel is converted
// at once by code of its own.
#pragma once

#include <QtCore/QModelIndex>
#include <QtCore/QPoint>
#include <QtCore/QString>
#include <QtWidgets/QMainWindow>

class AbstractSymbolModel;
class ApplyMenuButton;
class FilterDataModel;
class OrvikTableModel;
class OrvikTableView;
class OVDockWidget;
class QAction;
class QDialogButtonBox;
class QHBoxLayout;
class QLabel;
class QMenu;
class QPushButton;
class QSplitter;
class QTabWidget;
class QToolButton;
class QTreeWidgetItem;
class SymbolFilterEngine;
class SymbolFilterModel;
class SymbolFilterSortFilterProxyModel;
class SymbolTreeWidget;
class SymbolView;
class TransformationDataModel;

class OrvikSymbolWindow : public QMainWindow {
    Q_OBJECT

  public:
    // Takes the view over (the model owns it from then on).
    OrvikSymbolWindow(SymbolView* view, QWidget* parent = nullptr);
    ~OrvikSymbolWindow() override;

    // Shows the named symbol or structure member path in this window.
    void openSymbolByName(const QString& name);
    // The struct tree, then the model's symbol by name.
    void reload();
    void setNavigateVisible(bool visible);
    bool isFloating() const { return (windowFlags() & Qt::Tool) == Qt::Tool; }

    // The pending state of the manage panel as Orvik code over the symbol
    // (an empty target) or into the target; empty when nothing is pending or
    // an error was found, which then lands in *error.
    QString generateApplyCode(const QString& target, QString* error = nullptr) const;
    void resetManagePanel();
    void applyOverwrite();
    void applyCreateNew();
    // The statement that gives a column (or the new column of that name)
    // the type; empty for a type outside 0 to 3.
    QString columnTypeCode(int newType, int column, const QString& newColumnName) const;

    OrvikTableModel* model() const { return m_model; }
    OrvikTableView* tableView() const { return m_tableView; }
    SymbolFilterModel* columnModel() const { return m_columnModel; }
    SymbolFilterSortFilterProxyModel* proxyModel() const { return m_proxy; }
    FilterDataModel* filterModel() const { return m_filterModel; }
    TransformationDataModel* transformationModel() const { return m_transformations; }
    SymbolFilterEngine* filterEngine() const { return m_filterEngine; }
    SymbolTreeWidget* structTree() const { return m_structTree; }
    OVDockWidget* navigateDock() const { return m_navigateDock; }
    QPushButton* manageButton() const { return m_manageButton; }
    QPushButton* formatButton() const { return m_formatButton; }
    QWidget* managePanel() const { return m_managePanel; }
    QDialogButtonBox* buttonBox() const { return m_buttonBox; }
    ApplyMenuButton* applyButton() const { return m_applyButton; }
    QMenu* formatMenu() const { return m_formatMenu; }
    QHBoxLayout* dimensionLayout() const { return m_dimensionLayout; }
    QPushButton* incrementButton() const { return m_incrementButton; }
    QPushButton* decrementButton() const { return m_decrementButton; }
    QLabel* scopeLabel() const { return m_scopeLabel; }
    QLabel* typeLabel() const { return m_typeLabel; }
    QLabel* dimensionsLabel() const { return m_dimensionsLabel; }
    int manageChoice() const { return m_manageChoice; }
    bool isStruct() const { return m_isStruct; }

    // The "&Properties" of the column list: the date format dialog for a
    // date column, the category mapping dialog for a string or category
    // column; true when the column's metadata changed.
    static bool editColumnProperties(QWidget* parent, AbstractSymbolModel* model, int column,
                                     int type);

  signals:
    void captionChanged(const QString& caption);
    void receivingFocus(QWidget* window);
    void windowClosing();
    void reparented();
    void symbolModified(bool modified);

  public slots:
    void setStatusLabel(const QString& text);
    void updateActiveSymbol();
    void setModelDisabled(bool disabled);
    void setManageVisible(bool visible);

  private slots:
    void formatCellsDec(QAction* action);
    void formatCellsSci(QAction* action);
    void formatCellsCompact(QAction* action);
    void formatCellsChar();
    void updateDimensions();
    void updateSymbolInfo();
    void showCurrentSymbol();
    void openSymbol(QTreeWidgetItem* item);
    void handleDimensionsChanged();
    void toggleFloating();
    void showStructContextMenu(const QPoint& pos);
    void onUserChangedType(const QModelIndex& index, int newType);
    void onManageToggled(bool checked);
    void onSymbolFilterStateChanged();

  protected:
    void focusInEvent(QFocusEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void buildWidgets();
    void buildManagePanel();
    void createNavigator();
    void loadStructTree();
    // Selects the tree row of the name alone, without signals.
    bool selectTreeItem(const QString& name);
    bool canManage() const;
    // The column's name as the dataframe itself holds it (before pending
    // renames); the model's name for a column without metadata.
    QString storedColumnName(int column) const;
    // Runs the code as a typed command once the current event is handled.
    void runCode(const QString& code);
    void applyWithTarget(const QString& target);

    OrvikTableModel* m_model = nullptr;
    OrvikTableView* m_tableView = nullptr;
    SymbolFilterModel* m_columnModel = nullptr;
    SymbolFilterSortFilterProxyModel* m_proxy = nullptr;
    FilterDataModel* m_filterModel = nullptr;
    TransformationDataModel* m_transformations = nullptr;
    SymbolFilterEngine* m_filterEngine = nullptr;
    SymbolTreeWidget* m_structTree = nullptr;
    QLabel* m_typeLabel = nullptr;
    QLabel* m_dimensionsLabel = nullptr;
    QLabel* m_scopeLabel = nullptr;
    QHBoxLayout* m_dimensionLayout = nullptr;
    QPushButton* m_incrementButton = nullptr;
    QPushButton* m_decrementButton = nullptr;
    QPushButton* m_formatButton = nullptr;
    QMenu* m_formatMenu = nullptr;
    OVDockWidget* m_navigateDock = nullptr;
    QString m_symbolName;
    bool m_isStruct = false;
    QPushButton* m_manageButton = nullptr;
    QWidget* m_managePanel = nullptr;
    QTabWidget* m_manageTabs = nullptr;
    QSplitter* m_splitter = nullptr;
    QDialogButtonBox* m_buttonBox = nullptr;
    ApplyMenuButton* m_applyButton = nullptr;
    QMenu* m_applyMenu = nullptr;
    int m_manageChoice = 0;
    bool m_complexHandled = false;
    bool m_panelSized = false;
};
