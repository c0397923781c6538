// The filter line under the Symbols tree: symbols of the groups whose names
// contain the text stay, the rest are hidden. Escape clears it; Return
// makes the first visible symbol current and hands the focus to the tree.
#pragma once

#include <QtWidgets/QLineEdit>

class SymbolTreeWidget;

class SymbolTreeFilter : public QLineEdit {
    Q_OBJECT

  public:
    explicit SymbolTreeFilter(QWidget* parent = nullptr);
    void setTree(SymbolTreeWidget* tree) { m_tree = tree; }
    void applyFilter(const QString& text);

  signals:
    void filterChanged(const QString& filterText);

  public slots:
    void setFocusFromShortcut();
    void clearFilter();

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private slots:
    void onTextChanged(const QString& text);

  private:
    SymbolTreeWidget* m_tree = nullptr;
    QString m_lastText;
};
