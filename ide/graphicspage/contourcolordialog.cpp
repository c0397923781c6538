/*
 * Lets the user edit a graph's level colours on a copy held in a list widget. The constructor
 * fills the list from the graph, the buttons and dragging change the rows, and colors() reads them
 * back in order. Nothing here writes to the graph, so applying the result is left to the caller.
 */
#include "graphicspage/contourcolordialog.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

#include "canvas/gfxwindow.h"
#include "canvasbase/iconfactory.h"
#include "common/colorselectdelegate.h"
#include "framework/utils/stylehelper.h"

namespace {
// The text is for reading and the background holds the colour itself. HexArgb keeps the alpha:
// half-transparent red shows as #80ff0000.
QListWidgetItem* levelItem(const QColor& colour) {
    auto* item = new QListWidgetItem(colour.name(QColor::HexArgb));
    item->setBackground(QBrush(colour));
    return item;
}

// Reads the brush, not the text, so code that changes a row has to set both.
QColor levelColour(const QListWidgetItem* item) {
    return item->background().color();
}

// Returns an invalid colour when the user cancels, which callers must check before using it.
QColor chooseColour(const QColor& initial, QWidget* parent) {
    return QColorDialog::getColor(initial, parent, ContourColorDialog::tr("Select Color"),
                                  QColorDialog::ShowAlphaChannel);
}
} // namespace

// The widgets come first because the loop fills m_list. A null window, graph or colour array
// leaves the list empty, and null entries are skipped, so there can be fewer rows than
// zColorCount.
ContourColorDialog::ContourColorDialog(const GfxWindow* window, QWidget* parent) : QDialog(parent) {
    createWidgets();
    m_list->clear();
    const qwtGraph* graph = window ? window->graph() : nullptr;
    if (graph && graph->zColors)
        for (int i = 0; i < graph->zColorCount; ++i)
            if (graph->zColors[i])
                m_list->addItem(levelItem(QColor(QString::fromLatin1(graph->zColors[i]))));
}

void ContourColorDialog::createWidgets() {
    setWindowTitle(tr("Color Settings"));
    setWindowIcon(QIcon(QStringLiteral(":/images/orvik11_appicon.png")));
    m_list = new QListWidget;
    m_list->setDragDropMode(QAbstractItemView::InternalMove);
    m_list->setDropIndicatorShown(true);
    // As wide and high as at 96 dpi for the text that grows with the screen's
    // dots per inch: a colour name of nine characters stays whole.
    m_list->setMaximumWidth(StyleHelper::textScaled(100));
    m_list->setFixedHeight(StyleHelper::textScaled(155));
    // The view doesn't take ownership of a delegate; having the list as parent gets it deleted.
    m_list->setItemDelegate(new ColorSelectDelegate(m_list));
    m_list->setCursor(Qt::PointingHandCursor);
    m_list->setToolTip(tr("Click and drag to change color order"));
    // The slot takes no index: the double click has already made its row current, and
    // editColorLevel works on that.
    connect(m_list, &QListWidget::doubleClicked, this, &ContourColorDialog::editColorLevel);

    auto* buttons = new QVBoxLayout;
    buttons->setAlignment(Qt::AlignTop);
    // QT_TR_NOOP only marks the tips for translation; tr() in the loop below looks them up.
    const struct {
        int icon;
        const char* tip;
        void (ContourColorDialog::*slot)();
    } rows[] = {
        {56, QT_TR_NOOP("Add a color"), &ContourColorDialog::addColorLevel},
        {54, QT_TR_NOOP("Remove selected color"), &ContourColorDialog::deleteColorLevel},
        {74, QT_TR_NOOP("Edit selected color"), &ContourColorDialog::editColorLevel},
        {64, QT_TR_NOOP("Move the selected color up one in the ordering list"),
         &ContourColorDialog::moveLevelColorUp},
        {65, QT_TR_NOOP("Move the selected color down one in the ordering list"),
         &ContourColorDialog::moveLevelColorDown},
    };
    for (const auto& row : rows) {
        auto* button = new QPushButton(IconFactory::icon(row.icon), QString());
        button->setToolTip(tr(row.tip));
        connect(button, &QPushButton::clicked, this, row.slot);
        buttons->addWidget(button);
    }
    auto* top = new QHBoxLayout;
    top->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    top->setSizeConstraint(QLayout::SetFixedSize);
    top->addWidget(m_list);
    top->addLayout(buttons);

    auto* apply = new QPushButton(tr("&Apply"));
    auto* cancel = new QPushButton(tr("&Cancel"));
    connect(apply, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(apply, 0, Qt::AlignRight);
    bottom->addWidget(cancel, 1, Qt::AlignRight);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(bottom);
}

int ContourColorDialog::exec() {
    return QDialog::exec();
}

QStringList ContourColorDialog::colors() const {
    QStringList names;
    for (int i = 0; i < m_list->count(); ++i)
        names << levelColour(m_list->item(i)).name(QColor::HexArgb);
    return names;
}

// The new colour goes to the end and becomes current, so the move buttons act on it at once.
void ContourColorDialog::addColorLevel() {
    const QColor colour = chooseColour(Qt::white, this);
    if (!colour.isValid()) return;
    QListWidgetItem* item = levelItem(colour);
    m_list->addItem(item);
    m_list->setCurrentItem(item);
}

void ContourColorDialog::deleteColorLevel() {
    // Keeps at least one colour. An empty list passes this test but has no current row, so the
    // next check stops it.
    if (m_list->count() == 1) return;
    const int row = m_list->currentRow();
    // takeItem hands the item over to the caller, so it must be deleted here.
    if (row >= 0 && row < m_list->count()) delete m_list->takeItem(row);
}

void ContourColorDialog::editColorLevel() {
    const int row = m_list->currentRow();
    if (row < 0 || row >= m_list->count()) return;
    QListWidgetItem* item = m_list->item(row);
    const QColor colour = chooseColour(levelColour(item), this);
    if (!colour.isValid()) return;
    item->setText(colour.name(QColor::HexArgb));
    item->setBackground(QBrush(colour));
}

// Does nothing if no row is current or the target is off either end. Taking the item out first
// makes the target index right in both directions: in A, B, C, moving A by 1 leaves B, C, and
// inserting at 1 gives B, A, C.
void ContourColorDialog::moveCurrent(int by) {
    const int row = m_list->currentRow();
    const int to = row + by;
    if (row < 0 || row >= m_list->count() || to < 0 || to >= m_list->count()) return;
    QListWidgetItem* item = m_list->takeItem(row);
    m_list->insertItem(to, item);
    // Keeps the moved colour current, so repeated clicks carry the same one along.
    m_list->setCurrentRow(to);
}

void ContourColorDialog::moveLevelColorUp() {
    moveCurrent(-1);
}

void ContourColorDialog::moveLevelColorDown() {
    moveCurrent(1);
}
