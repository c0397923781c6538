/*
 * Supplies the in-place editors of the grid and carries values between them and the model. The
 * type of the cell's column decides the editor: a date-time field, a list of labels or a line of
 * text. createEditor(), setEditorData() and setModelData() branch on that same type and must stay
 * in step, because each casts the editor to the class it expects and does nothing when the cast
 * fails. Finished values go through the owning OrvikTableView, so they can be undone.
 */
#include "data/symboleditdelegate.h"

#include <QtCore/QDateTime>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateTimeEdit>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleFactory>

#include "common/expandinglineedit.h"
#include "data/abstractsymbolmodel.h"
#include "data/columnmeta.h"
#include "data/orviktablemodel.h"
#include "data/orviktableview.h"
#include "data/symbolutil.h"

namespace {

// The column record of the cell, found by the id the model gives it.
ColumnMeta columnOf(const QModelIndex& index) {
    return ColumnMeta(index.data(OrvikTableModel::ColumnIdRole).toUInt(), nullptr);
}

// -1 for a cell without column record.
int columnTypeOf(const QModelIndex& index) {
    const ColumnMeta meta = columnOf(index);
    return meta.isValid() ? meta.type() : -1;
}

} // namespace

void SymbolEditDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    QStyledItemDelegate::paint(painter, option, index);
}

QWidget* SymbolEditDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const {
    const ColumnMeta meta = columnOf(index);
    const int type = meta.isValid() ? meta.type() : -1;
    if (type == DateColumn) {
        auto* editor = new QDateTimeEdit(parent);
        editor->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
        editor->setGeometry(option.rect);
        editor->setFrame(false);
        // Has to match the UTC used in setEditorData(). With local time here, the displayed and
        // stored times could differ by the zone's offset.
        editor->setTimeSpec(Qt::UTC);
        editor->setTime(QTime(0, 0));
        editor->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss.z"));
        editor->setCalendarPopup(true);
        // The widget does not own its style: the editor does, so it goes
        // with it.
        if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
            fusion->setParent(editor);
            editor->setStyle(fusion);
        }
        return editor;
    }
    if (type == StringColumn || type == CategoryColumn) {
        auto* editor = new QComboBox(parent);
        editor->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
        editor->setGeometry(option.rect);
        editor->setFrame(false);
        // The label is the item's text and the key its user data. A QHash has no fixed order, so
        // an item's position says nothing about its key, and the other methods go by the user
        // data.
        const QHash<int, QString> labels = meta.labels();
        for (auto it = labels.cbegin(); it != labels.cend(); ++it)
            editor->addItem(it.value(), it.key());
        // Connected after filling, so only the user's choice commits.
        connect(editor, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &SymbolEditDelegate::commitAndCloseEditor);
        return editor;
    }
    auto* editor = new ExpandingLineEdit(parent);
    const QStyle* style = parent ? parent->style() : nullptr;
    editor->setFrame(style &&
                     style->styleHint(QStyle::SH_ItemView_DrawDelegateFrame, nullptr, parent));
    if (style && !style->styleHint(QStyle::SH_ItemView_ShowDecorationSelected, nullptr, parent))
        editor->setCapsMaximumWidth(true);
    return editor;
}

void SymbolEditDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    const int type = columnTypeOf(index);
    const QVariant value = index.data(Qt::EditRole);
    if (type == DateColumn) {
        // The cell holds seconds and the widget takes milliseconds: 1.5 becomes 1500. Rounding
        // keeps a product just below a whole millisecond from losing one.
        if (auto* edit = qobject_cast<QDateTimeEdit*>(editor))
            edit->setDateTime(
                QDateTime::fromMSecsSinceEpoch(qRound64(value.toDouble() * 1000), Qt::UTC));
    } else if (type == StringColumn || type == CategoryColumn) {
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            // Looks the cell's key up among the items' user data. A key without a label leaves the
            // box unchanged.
            const int i = box->findData(value.toInt(), Qt::UserRole, Qt::MatchExactly);
            if (i >= 0) box->setCurrentIndex(i);
        }
    } else if (type == NumberColumn || type == -1) {
        if (auto* line = qobject_cast<ExpandingLineEdit*>(editor)) line->setText(value.toString());
    }
}

// Reads the editor according to the column type, gives up on input it can't use or that changes
// nothing, and passes the rest on as one undo step.
void SymbolEditDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                      const QModelIndex& index) const {
    const int type = columnTypeOf(index);
    bool oldIsNumber = false;
    const double old = index.data(Qt::EditRole).toDouble(&oldIsNumber);
    QVariant value;
    double next = 0;
    bool numeric = true;
    if (type == DateColumn) {
        auto* edit = qobject_cast<QDateTimeEdit*>(editor);
        if (!edit) return;
        // Dividing by a floating-point 1000 keeps the fraction, so 1500 milliseconds go back as
        // 1.5 seconds.
        next = double(edit->dateTime().toMSecsSinceEpoch()) / 1000.0;
        value = next;
    } else if (type == StringColumn || type == CategoryColumn) {
        auto* box = qobject_cast<QComboBox*>(editor);
        // An index below 0 means that no item is chosen, so there is no key to store.
        if (!box || box->currentIndex() < 0) return;
        value = box->currentData(Qt::UserRole);
        next = value.toDouble();
    } else if (type == NumberColumn || type == -1) {
        auto* line = qobject_cast<ExpandingLineEdit*>(editor);
        if (!line) return;
        // The text goes to the model as typed: besides numbers it knows the
        // missing-value text. Any other text is dropped.
        const QString text = line->text().trimmed();
        bool ok = false;
        next = text.toDouble(&ok);
        if (!ok && text != SymbolUtil::missingValueText()) return;
        // A failed conversion leaves next at 0. Without this flag, typing the missing-value text
        // into a cell that holds 0 would look like no change and be dropped.
        numeric = ok;
        value = text;
    } else {
        return;
    }
    // A cell that holds a number keeps it when the same number is chosen; a
    // missing cell reads as text and so always takes a new value.
    if (numeric && oldIsNumber && next == old) return;
    // The index belongs to the model the view shows, and editCell() maps it to the source. Under
    // any other parent the value goes straight to the given model, with no undo step.
    auto* view = qobject_cast<OrvikTableView*>(parent());
    if (!view) {
        model->setData(index, value, Qt::EditRole);
        return;
    }
    // If editCell() records nothing, the group stays empty and is deleted at the end.
    view->beginPasteMacro();
    view->editCell(index, value);
    view->endPasteMacro();
}

// Runs from the combo box's signal, since sender() supplies the editor; called directly, it finds
// none and returns. The commit comes first because the view disposes of the editor on closing, and
// setModelData() still has to read it.
void SymbolEditDelegate::commitAndCloseEditor() {
    auto* editor = qobject_cast<QWidget*>(sender());
    if (!editor) return;
    emit commitData(editor);
    emit closeEditor(editor);
}
