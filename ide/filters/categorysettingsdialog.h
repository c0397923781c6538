// The category mapping dialog of a string or category column: rename
// labels, reorder the categories (a label takes the key of the row it moves
// to), filter the list by text, and bring the mapping in line with the
// column's data. Built on the column settings frame.
#pragma once

#include "data/categorydefinitions.h"
#include "filters/abstractmetadatasettingsdialog.h"

class AbstractSymbolModel;
class CategorySettingsModel;
class CategorySettingsView;
class QLabel;
class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class QStyle;

class CategorySettingsDialog : public AbstractMetadataSettingsDialog<CategorySettingsDialog> {
  public:
    CategorySettingsDialog(AbstractSymbolModel* model, int column, QWidget* parent = nullptr);
    explicit CategorySettingsDialog(const CategoryDefinitions& mapping, QWidget* parent = nullptr);
    ~CategorySettingsDialog() override;

    CategoryDefinitions columnMapping() const;
    QLayout* createContentLayout();

    void moveToTop();
    void moveUp();
    void moveDown();
    void moveToBottom();
    // Drops the keys the column no longer holds and adds the ones it holds
    // without an entry, and says what changed in a box.
    void syncWithData();

    CategorySettingsView* view() const { return mappingView; }
    CategorySettingsModel* model() const { return mappingModel; }
    QSortFilterProxyModel* proxy() const { return filterProxy; }
    QLabel* count() const { return countLabel; }
    QLineEdit* filter() const { return filterEdit; }
    QPushButton* sync() const { return syncButton; }

    // The text of the box syncWithData shows; empty when nothing changed.
    static QString syncMessage(int removed, int added);

  private:
    void setupMapping();
    // The selected rows of the model, each once, ascending.
    QList<int> selectedRows() const;
    void moveBlock(int destination);

    CategorySettingsView* mappingView = nullptr;
    CategorySettingsModel* mappingModel = nullptr;
    QSortFilterProxyModel* filterProxy = nullptr;
    QLabel* countLabel = nullptr;
    QLineEdit* filterEdit = nullptr;
    QPushButton* syncButton = nullptr;
    AbstractSymbolModel* symbolModel = nullptr;
    int column = -1;
    // A widget does not own a style set on it: the dialog keeps the five
    // buttons' styles and frees them with itself.
    QList<QStyle*> buttonStyles;
};
