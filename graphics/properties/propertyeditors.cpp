// The editor widgets of graph properties: creation and registration, values
// read from and written into them, enabling, the colour and font choosers,
// and the check boxes that make one curve property follow another.
#include <QtGui/QIcon>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFontDialog>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>

#include "canvasbase/iconfactory.h"
#include "properties/fonttext.h"
#include "properties/graphicspropertymanager.h"

namespace {

// Names of dynamic properties on the buttons: a colour button keeps its colour under the first,
// and the button of a font editor its label under the second.
const char* const COLOR_PROPERTY = "color";
const char* const LABEL_PROPERTY = "label";
// The standard grey of Qt's colour table, shown on disabled colour buttons.
const char* const DISABLED_GREY = "#a0a0a4";

// Stored colours carry their alpha in front, so an opaque "#fc8d62" becomes "#fffc8d62". QColor
// reads this form back, which keeps the transparency through a round trip.
QString alphaFirstName(const QColor& color) {
    return color.name(QColor::HexArgb);
}

// The label of a font editor: the first item of its container's layout.
QLabel* fontLabelOf(QWidget* container) {
    // This depends on the layout built by createFontLabel. A null container, another kind of
    // layout or an empty one gives null, which the callers check.
    auto* layout = container ? qobject_cast<QHBoxLayout*>(container->layout()) : nullptr;
    if (layout == nullptr || layout->count() == 0) return nullptr;
    return qobject_cast<QLabel*>(layout->itemAt(0)->widget());
}

} // namespace

void GraphicsPropertyManager::registerComponent(GraphicsProperty property, int index,
                                                QWidget* widget) {
    if (widget != nullptr) components[property].insert(index, widget);
}

// Afterwards component finds nothing: propertyValue gives invalid values and the setters do
// nothing until editors are registered again.
void GraphicsPropertyManager::clear() {
    components.clear();
}

// Gives null both for a property without editors and for an index not registered. The other
// methods rely on this to skip editors that a dialog does not have.
QWidget* GraphicsPropertyManager::component(GraphicsProperty property, int index) const {
    auto it = components.constFind(property);
    return it == components.constEnd() ? nullptr : it->value(index).data();
}

// The widget has no parent yet; the caller has to place it in a layout or give it one. A width of
// 0 or less leaves the size to Qt.
QLineEdit* GraphicsPropertyManager::createLineEdit(GraphicsProperty property, int index,
                                                   int width) {
    auto* edit = new QLineEdit;
    if (width > 0) edit->setFixedWidth(width);
    registerComponent(property, index, edit);
    return edit;
}

QComboBox* GraphicsPropertyManager::createComboBox(GraphicsProperty property, int index,
                                                   const QStringList& items, int width) {
    auto* box = new QComboBox;
    registerComponent(property, index, box);
    if (width > 0) box->setFixedWidth(width);
    // An empty list asks for the property's own options. Item data is attached by row in either
    // case, so a caller's own symbol list must also begin with the entry for -1.
    const QStringList options = items.isEmpty() ? comboPropertyDefaultOptions(property) : items;
    for (int i = 0; i < options.size(); ++i) box->addItem(options[i], comboDataValue(property, i));
    return box;
}

QCheckBox* GraphicsPropertyManager::createCheckBox(GraphicsProperty property, int index,
                                                   const QString& text) {
    auto* box = new QCheckBox(text);
    registerComponent(property, index, box);
    // clicked fires on user action but not on setChecked. checkSyncCheckBox can therefore set the
    // boxes of all curves without calling itself again, and code that sets a sync box through
    // setPropertyValue has to call it to update the followers. The box must be in syncByCheckBox
    // before it is created, or no connection is made.
    if (syncByCheckBox.contains(property))
        connect(box, &QCheckBox::clicked, this,
                [this, property](bool checked) { checkSyncCheckBox(property, checked); });
    return box;
}

// No colour is stored here, so the button reads as opaque black, "#ff000000", until
// setButtonBGColor is called.
QPushButton* GraphicsPropertyManager::createColorButton(GraphicsProperty property, int index) {
    auto* button = new QPushButton(QStringLiteral("  "));
    connect(button, &QPushButton::clicked, this, &GraphicsPropertyManager::chooseColor);
    button->setFixedWidth(32);
    registerComponent(property, index, button);
    return button;
}

QWidget* GraphicsPropertyManager::createFontLabel(GraphicsProperty property, int index) {
    auto* container = new QWidget;
    auto* label = new QLabel(QStringLiteral("Verdana"));
    auto* button = new QPushButton(QStringLiteral("Change"));
    // chooseFont has only the clicked button to start from and finds the label to change through
    // this property.
    button->setProperty(LABEL_PROPERTY, QVariant::fromValue(static_cast<QObject*>(label)));
    connect(button, &QPushButton::clicked, this, &GraphicsPropertyManager::chooseFont);
    auto* layout = new QHBoxLayout(container);
    layout->setAlignment(Qt::AlignTop);
    layout->setContentsMargins(0, 0, 0, 0);
    // The label has to be added first, since fontLabelOf takes item 0 of the layout.
    layout->addWidget(label, 0, Qt::AlignLeft);
    layout->addWidget(button, 0, Qt::AlignRight);
    // The container is registered, not the label, so enabling or disabling the property acts on
    // label and button together.
    registerComponent(property, index, container);
    return container;
}

// Puts the default options back in a combo box, dropping items that a caller supplied. Filling an
// emptied box makes Qt select its first row, so the former choice is lost and must be set again if
// it is needed.
void GraphicsPropertyManager::resetPropertyWidget(GraphicsProperty property, int index) {
    if (propertyType(property) != GraphicsComboBoxProperty) return;
    auto* box = qobject_cast<QComboBox*>(component(property, index));
    if (box == nullptr) return;
    box->clear();
    const QStringList options = comboPropertyDefaultOptions(property);
    for (int i = 0; i < options.size(); ++i) box->addItem(options[i], comboDataValue(property, i));
}

// Reads an editor in the form that setPropertyValue accepts. A singleton property has its one
// editor at index 0, and a property that follows another may return the pair's syncedValue instead
// of its own. An invalid QVariant means there is no editor, or one whose class does not fit the
// property's type.
QVariant GraphicsPropertyManager::propertyValue(GraphicsProperty property, int index,
                                                bool followSync) const {
    if (isSingletonProperty(property) && index >= 1) return propertyValue(property, 0, true);
    if (followSync) {
        auto pair = syncByProperty.constFind(property);
        if (pair != syncByProperty.constEnd()) {
            // The sync box of curve 0 speaks for all curves, which works because checkSyncCheckBox
            // gives them the same state. A disabled box counts as unchecked.
            auto* box = qobject_cast<QCheckBox*>(component(pair->syncProperty, 0));
            if (box != nullptr && box->isEnabled() && box->isChecked()) return pair->syncedValue;
        }
    }
    // C++'s remainder keeps the sign of the index: 7 reads 2, -6 reads -1.
    QWidget* widget = component(property, index % 5);
    if (widget == nullptr) return QVariant();
    switch (propertyType(property)) {
    case GraphicsLineEditProperty:
        if (auto* edit = qobject_cast<QLineEdit*>(widget)) return edit->text();
        break;
    case GraphicsComboBoxProperty:
        if (auto* box = qobject_cast<QComboBox*>(widget)) {
            // Item data wins over the row: the symbol "None" reads as -1, not 0. Lists without
            // data give the row, and an empty box gives -1.
            const QVariant data = box->currentData();
            return data.isValid() ? data : QVariant(box->currentIndex());
        }
        break;
    case GraphicsCheckBoxProperty:
        // An int rather than a bool; setPropertyValue takes either through toBool.
        if (auto* box = qobject_cast<QCheckBox*>(widget)) return box->isChecked() ? 1 : 0;
        break;
    case GraphicsSliderProperty:
        if (auto* slider = qobject_cast<QSlider*>(widget)) return slider->value();
        break;
    case GraphicsColorProperty:
        if (auto* button = qobject_cast<QPushButton*>(widget)) return getButtonBGColor(button);
        break;
    case GraphicsFontProperty:
        if (QLabel* label = fontLabelOf(widget)) return label->font().toString();
        break;
    default:
        break;
    }
    return QVariant();
}

// Writes a value into the editor registered at exactly this index, without the remainder that
// propertyValue applies. The result is false only when a widget is registered for a property of
// unknown type; a missing widget counts as done.
bool GraphicsPropertyManager::setPropertyValue(GraphicsProperty property, const QVariant& value,
                                               int index) {
    const GraphicsPropertyType type = propertyType(property);
    QWidget* widget = component(property, index);
    if (widget == nullptr) return true;
    switch (type) {
    case GraphicsUnknownProperty:
        return false;
    case GraphicsLineEditProperty:
        if (auto* edit = qobject_cast<QLineEdit*>(widget)) edit->setText(value.toString());
        break;
    case GraphicsCheckBoxProperty:
        if (auto* box = qobject_cast<QCheckBox*>(widget)) box->setChecked(value.toBool());
        break;
    case GraphicsSliderProperty:
        if (auto* slider = qobject_cast<QSlider*>(widget)) slider->setValue(value.toInt());
        break;
    case GraphicsColorProperty:
        if (auto* button = qobject_cast<QPushButton*>(widget))
            setButtonBGColor(button, value.toString());
        break;
    case GraphicsFontProperty:
        if (QLabel* label = fontLabelOf(widget)) {
            setLabelFont(label, fontFromText(value.toString(), QApplication::font()));
        }
        break;
    case GraphicsComboBoxProperty:
        if (auto* box = qobject_cast<QComboBox*>(widget)) {
            // The row is sought in three steps: by item data, by format letter, then as a plain
            // row number. Symbol 0 matches the data of row 1, "Ellipse"; the contour format "g" is
            // at position 3 of "eEfgG"; line style 2 has no data to match and picks row 2, "Dash
            // Line".
            int option = -1;
            for (int i = 0; i < box->count() && option < 0; ++i) {
                // Exact: the symbol data -1 must not match a text that merely
                // converts to a number.
                const QVariant data = box->itemData(i);
                // Only rows with valid data take part, so lists without data fall through to the
                // row number.
                if (data.isValid() && data.toString() == value.toString()) option = i;
            }
            if (option < 0 && property == ContourLabelsFormat &&
                value.userType() == QMetaType::QString && value.toString().size() == 1)
                // The record holds the format letter; the options begin with it.
                option = int(QByteArray("eEfgG").indexOf(value.toString().toLatin1()));
            if (option < 0) {
                // A value that is no number, such as an unknown text, selects row 0.
                bool ok = false;
                option = value.toInt(&ok);
                if (!ok) option = 0;
            }
            // A row outside the list, such as 9 among six line styles, leaves the present
            // selection and tooltip as they are.
            if (option >= 0 && option < box->count()) {
                box->setCurrentIndex(option);
                box->setToolTip(box->itemText(option));
            }
        }
        break;
    case GraphicsCustomProperty:
        break;
    }
    return true;
}

// A property without an editor counts as disabled.
bool GraphicsPropertyManager::isPropertyWidgetEnabled(GraphicsProperty property, int index) const {
    QWidget* widget = component(property, index);
    return widget != nullptr && widget->isEnabled();
}

void GraphicsPropertyManager::setPropertyWidgetEnabled(GraphicsProperty property, bool enabled,
                                                       int index) {
    QWidget* widget = component(property, index);
    if (widget == nullptr) return;
    widget->setEnabled(enabled);
    // A colour button draws its enabled state itself through icon, style sheet and tooltip, so it
    // must be redrawn after the change.
    if (propertyType(property) == GraphicsColorProperty)
        if (auto* button = qobject_cast<QPushButton*>(widget)) refreshColorButton(button);
}

// Applies one click to all five curves: follower editors are enabled when the box is unchecked and
// disabled when it is checked, and each curve's sync box takes the same state. Curves without
// editors are skipped by the setters. A property that is not a sync box is ignored.
void GraphicsPropertyManager::checkSyncCheckBox(GraphicsProperty syncProperty, bool checked) {
    auto pair = syncByCheckBox.constFind(syncProperty);
    if (pair == syncByCheckBox.constEnd()) return;
    const GraphicsProperty follower = pair->property;
    for (int curve = 0; curve < 5; ++curve) {
        setPropertyWidgetEnabled(follower, !checked, curve);
        setPropertyValue(syncProperty, checked, curve);
    }
}

QString GraphicsPropertyManager::getButtonBGColor(QPushButton* button) const {
    const QColor color(button ? button->property(COLOR_PROPERTY).toString() : QString());
    // A null button, a missing colour or an unreadable one reads as opaque black, so callers get a
    // valid colour name in each case.
    return alphaFirstName(color.isValid() ? color : QColor(Qt::black));
}

void GraphicsPropertyManager::setButtonBGColor(QPushButton* button, const QString& color) {
    if (button == nullptr) return;
    const QColor c(color);
    // The property, not the style sheet, holds the value. A disabled button can thus look grey and
    // still report its colour.
    button->setProperty(COLOR_PROPERTY, alphaFirstName(c.isValid() ? c : QColor(Qt::black)));
    refreshColorButton(button);
}

void GraphicsPropertyManager::refreshColorButton(QPushButton* button) {
    if (button == nullptr) return;
    // The stored colour is only read here, so enabling the button brings back the look it had
    // before.
    const QString name = getButtonBGColor(button);
    if (button->isEnabled()) {
        // Removes the link icon left from a disabled state.
        button->setIcon(QIcon());
        button->setStyleSheet(QStringLiteral("border: 1px solid #000; background-color:") + name);
        button->setToolTip(name);
    } else {
        button->setIconSize(QSize(32, 16));
        button->setIcon(IconFactory::icon(66)); // the link icon
        button->setToolTip(QStringLiteral("Sync'd with a different value"));
        button->setStyleSheet(
            QStringLiteral("border: 1px solid #c2c2c2; opacity: 0.2; background-color:") +
            QLatin1String(DISABLED_GREY));
    }
}

void GraphicsPropertyManager::getColorChoice(QPushButton* button, const QString& title) {
    if (button == nullptr) return;
    // The dialog opens on the present colour. Cancelling returns an invalid QColor, and the test
    // below then leaves the button unchanged.
    const QColor chosen = QColorDialog::getColor(QColor(getButtonBGColor(button)), nullptr, title,
                                                 QColorDialog::ShowAlphaChannel);
    if (chosen.isValid()) setButtonBGColor(button, alphaFirstName(chosen));
}

// Font and text are set together: propertyValue reads the font, while the user reads a text such
// as "Verdana 10".
void GraphicsPropertyManager::setLabelFont(QLabel* label, const QFont& font) {
    if (label == nullptr) return;
    label->setFont(font);
    label->setText(QStringLiteral("%1 %2").arg(font.family()).arg(font.pointSize()));
}

// One slot serves all colour buttons and learns from sender() which was clicked; called directly,
// outside a signal, it does nothing.
void GraphicsPropertyManager::chooseColor() {
    if (auto* button = qobject_cast<QPushButton*>(sender()))
        getColorChoice(button, QStringLiteral("Select Color"));
}

void GraphicsPropertyManager::chooseFont() {
    auto* button = qobject_cast<QPushButton*>(sender());
    auto* label = button ? qobject_cast<QLabel*>(button->property(LABEL_PROPERTY).value<QObject*>())
                         : nullptr;
    if (label == nullptr) return;
    bool accepted = false;
    const QFont font = QFontDialog::getFont(&accepted, label->font(), nullptr, QString());
    // The dialog returns a font even when cancelled, so the flag decides, not the result.
    if (accepted) setLabelFont(label, font);
}
