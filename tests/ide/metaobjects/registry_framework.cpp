// The meta-objects of the framework/ classes that the tables describe.
#include "classregistry.h"

#include "framework/actionmanager/actioncontainer.h"
#include "framework/actionmanager/actioncontainer_p.h"
#include "framework/actionmanager/actionmanager.h"
#include "framework/actionmanager/actionmanager_p.h"
#include "framework/actionmanager/command.h"
#include "framework/actionmanager/command_p.h"
#include "framework/actionmanager/commandbutton.h"
#include "framework/fancyactionbar.h"
#include "framework/fancytab.h"
#include "framework/fancytabbar.h"
#include "framework/fancytabwidget.h"
#include "framework/fancytoolbutton.h"
#include "framework/icontext.h"
#include "framework/icore.h"
#include "framework/imode.h"
#include "framework/infobar.h"
#include "framework/infobardisplay.h"
#include "framework/manhattanstyle.h"
#include "framework/modemanager.h"
#include "framework/styleanimator.h"
#include "framework/utils/checkablemessagebox.h"
#include "framework/utils/completinglineedit.h"
#include "framework/utils/fancylineedit.h"
#include "framework/utils/historycompleter.h"
#include "framework/utils/iconbutton.h"
#include "framework/utils/proxyaction.h"
#include "framework/utils/savefile.h"
#include "framework/utils/styledbar.h"
#include "framework/utils/styledseparator.h"
#include "framework/utils/theme/theme.h"
#include "framework/utils/tooltip/tooltip.h"
#include "framework/utils/widgets.h"
#include "framework/windowsupport.h"

void addMetaObjects_framework(QHash<QString, const QMetaObject*>& all) {
    all.insert(QStringLiteral("Core::ActionContainer"), &Core::ActionContainer::staticMetaObject);
    all.insert(QStringLiteral("Core::ActionManager"), &Core::ActionManager::staticMetaObject);
    all.insert(QStringLiteral("Core::Command"), &Core::Command::staticMetaObject);
    all.insert(QStringLiteral("Core::CommandButton"), &Core::CommandButton::staticMetaObject);
    all.insert(QStringLiteral("Core::IContext"), &Core::IContext::staticMetaObject);
    all.insert(QStringLiteral("Core::ICore"), &Core::ICore::staticMetaObject);
    all.insert(QStringLiteral("Core::IMode"), &Core::IMode::staticMetaObject);
    all.insert(QStringLiteral("Core::InfoBar"), &Core::InfoBar::staticMetaObject);
    all.insert(QStringLiteral("Core::InfoBarDisplay"), &Core::InfoBarDisplay::staticMetaObject);
    all.insert(QStringLiteral("Core::Internal::Action"), &Core::Internal::Action::staticMetaObject);
    all.insert(QStringLiteral("Core::Internal::ActionContainerPrivate"),
               &Core::Internal::ActionContainerPrivate::staticMetaObject);
    all.insert(QStringLiteral("Core::Internal::ActionManagerPrivate"),
               &Core::Internal::ActionManagerPrivate::staticMetaObject);
    all.insert(QStringLiteral("Core::Internal::FancyActionBar"),
               &Core::Internal::FancyActionBar::staticMetaObject);
    all.insert(QStringLiteral("Core::Internal::FancyTab"),
               &Core::Internal::FancyTab::staticMetaObject);
    all.insert(QStringLiteral("Core::Internal::FancyTabBar"),
               &Core::Internal::FancyTabBar::staticMetaObject);
    all.insert(QStringLiteral("Core::Internal::FancyTabWidget"),
               &Core::Internal::FancyTabWidget::staticMetaObject);
    all.insert(QStringLiteral("Core::Internal::FancyToolButton"),
               &Core::Internal::FancyToolButton::staticMetaObject);
    all.insert(QStringLiteral("Core::Internal::MenuActionContainer"),
               &Core::Internal::MenuActionContainer::staticMetaObject);
    all.insert(QStringLiteral("Core::Internal::MenuBarActionContainer"),
               &Core::Internal::MenuBarActionContainer::staticMetaObject);
    all.insert(QStringLiteral("Core::Internal::WindowSupport"),
               &Core::Internal::WindowSupport::staticMetaObject);
    all.insert(QStringLiteral("Core::ModeManager"), &Core::ModeManager::staticMetaObject);
    all.insert(QStringLiteral("ManhattanStyle"), &ManhattanStyle::staticMetaObject);
    all.insert(QStringLiteral("StyleAnimator"), &StyleAnimator::staticMetaObject);
    all.insert(QStringLiteral("Utils::CheckableMessageBox"),
               &Utils::CheckableMessageBox::staticMetaObject);
    all.insert(QStringLiteral("Utils::CompletingLineEdit"),
               &Utils::CompletingLineEdit::staticMetaObject);
    all.insert(QStringLiteral("Utils::FakeToolTip"), &Utils::FakeToolTip::staticMetaObject);
    all.insert(QStringLiteral("Utils::FancyLineEdit"), &Utils::FancyLineEdit::staticMetaObject);
    all.insert(QStringLiteral("Utils::FixedSizeClickLabel"),
               &Utils::FixedSizeClickLabel::staticMetaObject);
    all.insert(QStringLiteral("Utils::HistoryCompleter"),
               &Utils::HistoryCompleter::staticMetaObject);
    all.insert(QStringLiteral("Utils::IconButton"), &Utils::IconButton::staticMetaObject);
    all.insert(QStringLiteral("Utils::ProxyAction"), &Utils::ProxyAction::staticMetaObject);
    all.insert(QStringLiteral("Utils::SaveFile"), &Utils::SaveFile::staticMetaObject);
    all.insert(QStringLiteral("Utils::StyledBar"), &Utils::StyledBar::staticMetaObject);
    all.insert(QStringLiteral("Utils::StyledSeparator"), &Utils::StyledSeparator::staticMetaObject);
    all.insert(QStringLiteral("Utils::Theme"), &Utils::Theme::staticMetaObject);
    all.insert(QStringLiteral("Utils::ToolTip"), &Utils::ToolTip::staticMetaObject);
}
