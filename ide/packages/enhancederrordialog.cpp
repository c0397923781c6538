/*
 * Turns the output of a failed conda run into an explained error and shows it in a modal dialog.
 * The analyze functions join the two output streams, pick a category by matching expressions, and
 * fill an ErrorInfo with a title, a message, steps and context. The dialog then gathers facts
 * about the machine by running conda and python, and builds its widgets from both records.
 * ErrorInfo and the diagnostics keep the raw text; passwords are masked where that text is shown
 * or put into the report. The analysis is therefore done before the dialog exists, and the
 * diagnostics before the widgets.
 */
#include "packages/enhancederrordialog.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QStorageInfo>
#include <QtCore/QSysInfo>
#include <QtCore/QUrl>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QVBoxLayout>

#include <re2/re2.h>
#include <re2/set.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "engine/bridgeutils.h"
#include "packages/condautils.h"
#include "packages/packageaddresses.h"
#include "framework/utils/stylehelper.h"

namespace {

using Category = EnhancedErrorDialog::ErrorCategory;

// The groups in the order they are tried, each with its expressions.
struct PatternGroup {
    Category category;
    // Used one by one when the set is missing or gives up on a text. They are built from the same
    // strings as the set, so both ways give the same category.
    std::vector<QRegularExpression> expressions;
};

struct Patterns {
    // The position in this vector is the priority: when expressions of several groups match, the
    // group with the lowest index wins.
    std::vector<PatternGroup> groups;
    // Every expression of every group in one set, which finds all that match
    // in one pass over the text; each entry names its group.
    std::unique_ptr<re2::RE2::Set> set;
    // Parallel to the expressions in the set: entry i is the index in groups of the set's
    // expression i. The first two groups have three expressions each, so it begins 0, 0, 0, 1, 1,
    // 1, and set index 6 ("PackagesNotFoundError") gives group 2.
    std::vector<int> groupOf;
};

// Compiled on first use (a function-local static, so two threads
// classifying at once are safe).
const Patterns& patterns() {
    static const Patterns compiled = [] {
        // The order of the rows decides ambiguous texts, so moving a row changes results.
        // "Connection timed out" matches both the NetworkConnection row and the plain "timed out"
        // of NetworkTimeout, and is reported as NetworkConnection because that row comes first.
        // The expressions have no word boundaries and so match inside longer words too. A new one
        // must be valid for both QRegularExpression and RE2 and mean the same in each.
        const std::vector<std::pair<Category, QStringList>> table = {
            {EnhancedErrorDialog::AuthenticationRequired,
             {"HTTP 401", "401 Unauthorized", "Authentication.*required"}},
            {EnhancedErrorDialog::AuthenticationForbidden,
             {"HTTP 403", "403 Forbidden", "Access.*denied"}},
            {EnhancedErrorDialog::PackageNotFound,
             {"PackagesNotFoundError", "No packages found", "HTTP 404", "404 Not Found",
              "not available from current channels", "package.*not found"}},
            {EnhancedErrorDialog::NetworkConnection,
             {"Connection.*timed out", "Could not resolve host", "Connection refused",
              "HTTP 000 CONNECTION FAILED", "Failed to connect", "Name or service not known",
              "No route to host", "Network is unreachable"}},
            {EnhancedErrorDialog::NetworkTimeout, {"timed out", "timeout", "Read timed out"}},
            {EnhancedErrorDialog::NetworkSSL,
             {"SSL", "certificate", "TLS", "CERTIFICATE_VERIFY_FAILED"}},
            {EnhancedErrorDialog::DependencyConflict,
             {"UnsatisfiableError", "Conflicting.*requirements", "incompatible", "conflict",
              "cannot.*satisfy"}},
            {EnhancedErrorDialog::DiskSpaceFull,
             {"No space left on device", "Disk.*full", "quota exceeded", "out of.*space"}},
            {EnhancedErrorDialog::PermissionDenied,
             {"Permission denied", "PermissionError", "Access is denied", "cannot.*write",
              "EACCES"}},
            {EnhancedErrorDialog::CondaNotInstalled,
             {"conda.*not found", "command not found.*conda", "No such file.*conda"}},
            {EnhancedErrorDialog::CondaCorrupted, {"corrupted", "InvalidArchiveError", "damaged"}},
        };
        Patterns p;
        re2::RE2::Options options;
        options.set_case_sensitive(false);
        // A pattern or memory problem is handled by falling back to the single expressions, so RE2
        // need not write it to the log.
        options.set_log_errors(false);
        // The memory budget of the set, 64 MiB. A search that would pass it ends with an error
        // kind instead of a result, which classifyError checks for.
        options.set_max_mem(64 << 20);
        // Unanchored, so that an expression may match anywhere in the output, as
        // QRegularExpression::match does by default.
        p.set = std::make_unique<re2::RE2::Set>(options, re2::RE2::UNANCHORED);
        for (const auto& [category, expressions] : table) {
            PatternGroup group{category, {}};
            for (const QString& pattern : expressions) {
                QRegularExpression expression(pattern, QRegularExpression::CaseInsensitiveOption);
                // Compiles the expression now, inside the one-time initialization, instead of at
                // its first match.
                expression.optimize();
                group.expressions.push_back(std::move(expression));
                // Add numbers the expressions from 0 in the order they are added, and groupOf
                // relies on that numbering. An expression that RE2 rejects gets no number, and the
                // entries after it would then point to the wrong groups.
                p.set->Add(pattern.toStdString(), nullptr);
                // The group under construction is pushed only after this loop, so the current size
                // of groups is the index it will get.
                p.groupOf.push_back(int(p.groups.size()));
            }
            p.groups.push_back(std::move(group));
        }
        // A set cannot be searched before Compile. If that fails, the null pointer sends every
        // classification to the single expressions.
        if (!p.set->Compile()) p.set.reset();
        return p;
    }();
    return compiled;
}

// Gives an empty stream a visible mark, so that a reader of the details can tell "no output" from
// text that was lost.
QString orNone(const QString& text) {
    return text.isEmpty() ? QStringLiteral("(none)") : text;
}

// A QVariant that holds a list of several strings converts to an empty string, so lists such as
// the "conflicts" entry are joined here: numpy and scipy become "numpy, scipy".
QString contextText(const QVariant& value) {
    if (value.userType() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

} // namespace

// Gives the category of the first group in table order with a matching expression, wherever in the
// text the match lies. A text that matches nothing, an empty one included, is UnknownError.
// Success and OperationTimeout are not in the table, so they never come from here; analyzeError
// and analyzeTimeout set them.
EnhancedErrorDialog::ErrorCategory EnhancedErrorDialog::classifyError(const QString& text) {
    const Patterns& p = patterns();
    // Both engines read "." as any character but a line feed and fold case
    // the same way; the set is one pass, the expressions one pass each.
    if (p.set) {
        // RE2 reads UTF-8, not UTF-16. The bytes need a named variable because StringPiece only
        // points into them and must not outlive them.
        const QByteArray bytes = text.toUtf8();
        std::vector<int> matched;
        re2::RE2::Set::ErrorInfo error{};
        const bool any = p.set->Match(re2::StringPiece(bytes.constData(), size_t(bytes.size())),
                                      &matched, &error);
        // Match also returns false when it runs out of memory, so its result counts only after
        // this check. Without it, a text too costly for the set would be reported as UnknownError
        // instead of going through the loop below.
        if (error.kind == re2::RE2::Set::kNoError) {
            if (!any) return UnknownError;
            // Starts one past the last valid index. Something matched at this point, so the loop
            // lowers it to a real group before it is used.
            int first = int(p.groups.size());
            // The matched indices are not taken to be in any order, so the smallest group is
            // searched for. If expressions of groups 4 and 3 match, the result is 3, the same
            // group that the ordered loop below would find first.
            for (int index : matched) first = std::min(first, p.groupOf[size_t(index)]);
            return p.groups[size_t(first)].category;
        }
    }
    // The set ran out of memory on this text: the expressions in order.
    for (const PatternGroup& group : p.groups)
        for (const QRegularExpression& expression : group.expressions)
            if (expression.match(text).hasMatch()) return group.category;
    return UnknownError;
}

// The name appears in the technical details and in the copied report. The switch has no default,
// so a compiler can warn about a category added without a name; the return after it covers values
// outside the enumeration.
QString EnhancedErrorDialog::categoryName(ErrorCategory category) {
    switch (category) {
    case Success:
        return QStringLiteral("Success");
    case NetworkConnection:
        return QStringLiteral("NetworkConnection");
    case NetworkTimeout:
        return QStringLiteral("NetworkTimeout");
    case NetworkSSL:
        return QStringLiteral("NetworkSSL");
    case AuthenticationRequired:
        return QStringLiteral("AuthenticationRequired");
    case AuthenticationForbidden:
        return QStringLiteral("AuthenticationForbidden");
    case PackageNotFound:
        return QStringLiteral("PackageNotFound");
    case DependencyConflict:
        return QStringLiteral("DependencyConflict");
    case DiskSpaceFull:
        return QStringLiteral("DiskSpaceFull");
    case PermissionDenied:
        return QStringLiteral("PermissionDenied");
    case CondaNotInstalled:
        return QStringLiteral("CondaNotInstalled");
    case CondaCorrupted:
        return QStringLiteral("CondaCorrupted");
    case OperationTimeout:
        return QStringLiteral("OperationTimeout");
    case UnknownError:
        return QStringLiteral("UnknownError");
    }
    return QStringLiteral("Unknown");
}

// Takes the word that directly follows the first install, remove or update in the command, up to
// the first character that is not a letter, digit, underscore or hyphen. "install numpy=1.26"
// gives "numpy". A command without such a verb gives an empty string, which the text for
// PackageNotFound replaces by a general phrase.
QString EnhancedErrorDialog::extractPackageName(const QString& command) {
    const QRegularExpression expression(
        QStringLiteral("(?:install|remove|update)\\s+([a-zA-Z0-9_-]+)"));
    const QRegularExpressionMatch match = expression.match(command);
    return match.hasMatch() ? match.captured(1) : QString();
}

// Gives the first http or https address up to the next white space, or an empty string. The
// address is taken as it stands and may hold a user name and password, so whoever displays it has
// to mask it, as generateReport does.
QString EnhancedErrorDialog::extractUrl(const QString& text) {
    const QRegularExpression expression(QStringLiteral("https?://[^\\s]+"));
    const QRegularExpressionMatch match = expression.match(text);
    return match.hasMatch() ? match.captured(0) : QString();
}

// Collects each word that follows "package" in the output, in order of first appearance and
// without repeats: "package numpy ... package scipy ... package numpy" gives numpy, scipy. The
// match is case sensitive, unlike the classification.
QStringList EnhancedErrorDialog::extractConflictingPackages(const QString& text) {
    const QRegularExpression expression(QStringLiteral("package\\s+([a-zA-Z0-9_-]+)"));
    QStringList names;
    auto it = expression.globalMatch(text);
    while (it.hasNext()) {
        const QString name = it.next().captured(1);
        if (!names.contains(name)) names << name;
    }
    return names;
}

// Writes the title, the message and the steps for a category, replacing what was there, so
// analyzeTimeout can call it a second time on the same record. It reads "packageName" from the
// context, which therefore has to be filled before the call. The category field itself is left
// alone; the caller keeps it in step with the argument.
void EnhancedErrorDialog::setCategoryTexts(ErrorInfo& info, ErrorCategory category,
                                           const QString& searchText) {
    const QString repository = PackageAddresses::repositoryAddress();
    const QString site = PackageAddresses::makerSite();
    const QString support = PackageAddresses::supportAddress();
    const QString sales = PackageAddresses::salesAddress();
    const QString packageName = info.context.value(QStringLiteral("packageName")).toString();
    switch (category) {
    case NetworkConnection:
        info.title = QStringLiteral("Network Connection Error");
        info.userMessage = QStringLiteral(
            "Unable to connect to the ORVIK package repository. This typically means your internet "
            "connection is unavailable or a firewall is blocking ORVIK.");
        info.troubleshootingSteps = QStringList{
            QStringLiteral("Check that your internet connection is working"),
            QStringLiteral("Verify you can access ") + repository +
                QStringLiteral(" in a web browser"),
            QStringLiteral("Check if your firewall or antivirus software is blocking ORVIK"),
            QStringLiteral("If using a corporate network, check proxy settings"),
            QStringLiteral("Try again in a few minutes if the ORVIK server is temporarily down")};
        break;
    case NetworkTimeout:
        info.title = QStringLiteral("Network Timeout");
        info.userMessage = QStringLiteral(
            "The connection to the ORVIK package repository timed out. This may indicate a slow "
            "internet connection or server congestion.");
        info.troubleshootingSteps = QStringList{
            QStringLiteral("Check your internet connection speed"),
            QStringLiteral("Try again during off-peak hours"),
            QStringLiteral("Large ORVIK packages may take longer - be patient"),
            QStringLiteral("If this persists, try clearing the cache"),
            QStringLiteral("Contact your network administrator if on a corporate network")};
        break;
    case NetworkSSL:
        info.title = QStringLiteral("SSL Certificate Error");
        info.userMessage = QStringLiteral(
            "Unable to verify the security certificate of the ORVIK package repository. This may "
            "indicate an SSL/TLS configuration issue.");
        info.troubleshootingSteps = QStringList{
            QStringLiteral("Check your system date and time are correct"),
            QStringLiteral("Update your operating system's root certificates"),
            QStringLiteral("Check if antivirus or firewall is intercepting SSL connections"),
            QStringLiteral("Contact your IT department if on a corporate network"),
            QStringLiteral("Contact ") + support + QStringLiteral(" if the problem persists")};
        break;
    case AuthenticationRequired:
        info.title = QStringLiteral("Authentication Required");
        info.userMessage = QStringLiteral(
            "This is a paid ORVIK package that requires authentication. You need to enter your "
            "ORVIK account username and password.");
        info.troubleshootingSteps = QStringList{
            QStringLiteral("Click 'Settings' in the Package Manager"),
            QStringLiteral("Enter your ORVIK account username and password"),
            QStringLiteral("If you don't have an account, visit ") + site +
                QStringLiteral("/support") + QStringLiteral(" to register"),
            QStringLiteral("Try installing the package again after entering credentials")};
        break;
    case AuthenticationForbidden:
        info.title = QStringLiteral("Access Forbidden");
        info.userMessage = QStringLiteral(
            "The ORVIK package repository refused access to this package. Your account may not "
            "include it.");
        info.troubleshootingSteps = QStringList{
            QStringLiteral("Verify the ORVIK package name is correct"),
            QStringLiteral(
                "Check the username and password under 'Settings' in the Package Manager"),
            QStringLiteral("Visit ") + site + QStringLiteral("/products") +
                QStringLiteral(" to see available ORVIK packages"),
            QStringLiteral("Contact ") + sales + QStringLiteral(" to purchase this ORVIK package"),
            QStringLiteral("If you believe you should have access, contact ") + support};
        break;
    case PackageNotFound:
        info.title = QStringLiteral("ORVIK Package Not Found");
        info.userMessage =
            QStringLiteral("The ORVIK package '%1' could not be found in the configured channels.")
                .arg(packageName.isEmpty() ? QStringLiteral("the specified ORVIK package")
                                           : packageName);
        info.troubleshootingSteps = QStringList{
            QStringLiteral("Check the spelling of the ORVIK package name"),
            QStringLiteral("Click 'Browse' to see all available ORVIK packages"),
            QStringLiteral(
                "This package may be in the paid ORVIK repository (requires authentication)"),
            QStringLiteral("Visit ") + site + QStringLiteral("/products") +
                QStringLiteral(" for a complete list of ORVIK packages"),
            QStringLiteral("Contact ") + support +
                QStringLiteral(" if you need help finding a package")};
        break;
    case DependencyConflict: {
        info.title = QStringLiteral("ORVIK Package Conflict");
        info.userMessage =
            QStringLiteral("Unable to install the ORVIK package '%1' because it conflicts with "
                           "other installed packages. Compatible versions cannot be found.")
                .arg(packageName);
        info.troubleshootingSteps = QStringList{
            QStringLiteral("Try updating all ORVIK packages first: click 'Update All'"),
            QStringLiteral("The conflict may be resolved in newer package versions"),
            QStringLiteral("Try clearing the cache and attempting installation again"),
            QStringLiteral("If the problem persists, you may need to remove conflicting packages"),
            QStringLiteral("Contact ") + support +
                QStringLiteral(" with the diagnostic information below")};
        // Needs the full output of the run; with an empty search text no conflict would be found.
        const QStringList conflicts = extractConflictingPackages(searchText);
        // The key exists only when names were found, so the report shows no empty "conflicts"
        // entry.
        if (!conflicts.isEmpty()) info.context.insert(QStringLiteral("conflicts"), conflicts);
        break;
    }
    case DiskSpaceFull:
        info.title = QStringLiteral("Insufficient Disk Space");
        info.userMessage = QStringLiteral(
            "Cannot install this ORVIK package because your disk is full or nearly full.");
        info.troubleshootingSteps = QStringList{
            QStringLiteral("Free up disk space by deleting unnecessary files"),
            QStringLiteral(
                "Click 'Clear Cache' to remove cached ORVIK packages (may free several GB)"),
            QStringLiteral("Empty your system trash/recycle bin"),
            QStringLiteral("Consider moving the package installation to a larger drive"),
            QStringLiteral("On macOS/Linux: use 'df -h' to check disk usage")};
        break;
    case PermissionDenied:
        info.title = QStringLiteral("Permission Denied");
        info.userMessage = QStringLiteral(
            "Cannot install this ORVIK package due to insufficient permissions. The package "
            "directory may be owned by another user or require administrator access.");
        info.troubleshootingSteps = QStringList{
            QStringLiteral("Windows: Right-click ORVIK and select 'Run as administrator'"),
            QStringLiteral("macOS/Linux: You may need to use 'sudo' to install packages"),
            QStringLiteral(
                "Check if the package installation directory is writable by your user account"),
            QStringLiteral("Alternative: Reinstall the package manager in your user directory"),
            QStringLiteral("Check directory permissions with your system administrator")};
        break;
    case CondaNotInstalled:
        info.title = QStringLiteral("Conda Not Installed");
        info.userMessage = QStringLiteral(
            "The conda package manager is not installed or cannot be found. ORVIK needs conda to "
            "manage packages.");
        // The installer is offered by the Package Manager whenever no conda
        // folder is set: the steps lead there.
        info.troubleshootingSteps = QStringList{
            QStringLiteral("Open 'Tools' \u2192 'Preferences' \u2192 'Advanced' \u2192 'Package "
                           "Manager' and empty 'Conda Path:' (or set it to an existing conda "
                           "installation)"),
            QStringLiteral("Open 'Tools' \u2192 'Package Manager' again: it offers 'Install "
                           "Package Manager', which downloads and installs Miniconda"),
            QStringLiteral("The installer will guide you through setting up conda"),
            QStringLiteral("Choose the default installation location"),
            QStringLiteral("Try your package operation again")};
        break;
    case CondaCorrupted:
        info.title = QStringLiteral("Conda Installation Corrupted");
        info.userMessage = QStringLiteral(
            "The conda installation appears to be corrupted or damaged. You may need to reinstall "
            "Miniconda.");
        info.troubleshootingSteps = QStringList{
            QStringLiteral("Try clearing the conda cache first"),
            QStringLiteral("If that doesn't work, reinstall Miniconda: empty 'Conda Path:' in "
                           "'Tools' \u2192 'Preferences' \u2192 'Advanced' \u2192 'Package "
                           "Manager' and open 'Tools' \u2192 'Package Manager' again"),
            QStringLiteral("Back up any important conda environments before reinstalling"),
            QStringLiteral("After reinstalling, restart ORVIK"),
            QStringLiteral("Contact ") + support + QStringLiteral(" if the problem persists")};
        break;
    // The ten minutes in this message are fixed text and match the default of
    // CondaUtils::runTimeLimit. If that default changes, the message has to change with it.
    case OperationTimeout:
        info.title = QStringLiteral("Operation Timed Out");
        info.userMessage = QStringLiteral(
            "The ORVIK package installation did not complete within the allowed time (10 minutes). "
            "This may indicate a slow network connection or a very large package.");
        info.troubleshootingSteps = QStringList{
            QStringLiteral("Check your internet connection speed"),
            QStringLiteral("Try again during off-peak hours when the network may be faster"),
            QStringLiteral("Large ORVIK packages may take longer - be patient"),
            QStringLiteral("If you cancelled the operation, clear the cache before retrying"),
            QStringLiteral("Contact ") + support +
                QStringLiteral(" if this happens repeatedly for the same package")};
        break;
    // Reached for UnknownError, and for a category added without texts of its own, so that a
    // failed run always has a title, a message and steps.
    default:
        info.title = QStringLiteral("Operation Failed");
        info.userMessage = QStringLiteral(
            "The package operation failed. See technical details below for more information.");
        info.troubleshootingSteps = QStringList{
            QStringLiteral("Try clearing the conda cache: click 'Clear Cache'"),
            QStringLiteral("Check your internet connection"),
            QStringLiteral("Try the operation again"),
            QStringLiteral("If the problem persists, copy the diagnostic information below"),
            QStringLiteral("Contact ") + support +
                QStringLiteral(" with the diagnostic information")};
        break;
    }
}

// All five values go into one arg call, which replaces the markers in a single pass. With chained
// calls, a "%5" inside conda's error output would be taken for a marker and replaced. The text is
// a snapshot of the record and is not masked: after a change to the exit code or the category it
// has to be built again.
QString EnhancedErrorDialog::technicalDetailsOf(const ErrorInfo& info) {
    return QStringLiteral("Exit Code: %1\nCommand: %2\nCategory: %3\n\nStandard Error:\n%4\n\n"
                          "Standard Output:\n%5")
        .arg(QString::number(info.exitCode), info.command, categoryName(info.category),
             orNone(info.standardError), orNone(info.standardOutput));
}

// Builds the whole record for a run that has ended. Exit code 0 alone means success, whatever the
// output says, and returns early with no context, steps or technical details. For any other code
// the order matters: the category and the package name are needed for the texts, and the category
// for the details.
EnhancedErrorDialog::ErrorInfo EnhancedErrorDialog::analyzeError(int exitCode,
                                                                 const QString& standardOutput,
                                                                 const QString& standardError,
                                                                 const QString& command) {
    ErrorInfo info;
    info.exitCode = exitCode;
    info.standardOutput = standardOutput;
    info.standardError = standardError;
    info.command = command;
    if (exitCode == 0) {
        info.category = Success;
        info.title = QStringLiteral("Success");
        info.userMessage = QStringLiteral("Operation completed successfully.");
        return info;
    }
    // The line feed keeps the streams apart. "." does not match it, so "Disk.*full" cannot begin
    // at the end of standard output and finish in standard error.
    const QString searchText = standardOutput + QLatin1Char('\n') + standardError;
    info.category = classifyError(searchText);
    // Inserted before setCategoryTexts, which puts this name into the messages for PackageNotFound
    // and DependencyConflict.
    info.context.insert(QStringLiteral("packageName"), extractPackageName(command));
    setCategoryTexts(info, info.category, searchText);
    const QString url = extractUrl(searchText);
    if (!url.isEmpty()) info.context.insert(QStringLiteral("url"), url);
    info.technicalDetails = technicalDetailsOf(info);
    return info;
}

// Runs the normal analysis to get the package name and the address, then replaces the category and
// its texts, since the time limit is the cause whatever the output suggests. An exit code of 0
// becomes -1 and stays so in the record.
EnhancedErrorDialog::ErrorInfo EnhancedErrorDialog::analyzeTimeout(int exitCode,
                                                                   const QString& standardOutput,
                                                                   const QString& standardError,
                                                                   const QString& command) {
    // A killed run may still report 0; the record must never read as success.
    ErrorInfo info =
        analyzeError(exitCode == 0 ? -1 : exitCode, standardOutput, standardError, command);
    info.category = OperationTimeout;
    // The output may have been classified as DependencyConflict first, which adds this entry; it
    // does not belong in a timeout report.
    info.context.remove(QStringLiteral("conflicts"));
    setCategoryTexts(info, OperationTimeout, QString());
    // The details built by analyzeError name the old category, so they are made again.
    info.technicalDetails = technicalDetailsOf(info);
    return info;
}

// For a run whose failure was reported by other means than its exit code. With code 0,
// analyzeError would return a success record, so -1 stands in during the analysis and the real
// code is put back afterwards. A run that exits with 0 but reports "PackagesNotFoundError" thus
// becomes PackageNotFound with "Exit Code: 0" in its details.
EnhancedErrorDialog::ErrorInfo
EnhancedErrorDialog::analyzeReportedError(int exitCode, const QString& standardOutput,
                                          const QString& standardError, const QString& command) {
    ErrorInfo info =
        analyzeError(exitCode == 0 ? -1 : exitCode, standardOutput, standardError, command);
    info.exitCode = exitCode;
    info.technicalDetails = technicalDetailsOf(info);
    return info;
}

// ---- Diagnostics ------------------------------------------------------------

namespace {

// Runs a program and gives its output once it has ended in time (an empty
// result and a killed process otherwise).
bool runQuery(const QString& program, const QStringList& arguments, int limit, QByteArray* out,
              QByteArray* err, int* exitCode) {
    // Blocks the calling thread. The limit, in milliseconds, applies to the start and to the run
    // separately, so with 5000 a call can take about 11 seconds, the last one being the wait after
    // the kill. On false the output parameters keep their old values, so they must not be read.
    QProcess process;
    process.start(program, arguments, QIODevice::ReadOnly);
    if (!process.waitForStarted(limit)) return false;
    if (!process.waitForFinished(limit)) {
        process.kill();
        // Gives the killed process a moment to end, so that it is collected before the QProcess
        // object is destroyed.
        process.waitForFinished(1000);
        return false;
    }
    *out = process.readAllStandardOutput();
    *err = process.readAllStandardError();
    *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // True says only that the program ended. A crash is reported as exit code -1, so a caller that
    // needs success has to check the code as well.
    return true;
}

// A QString made from the whole array would keep a zero byte and what follows it. Cutting there
// first turns "abc", a line feed, a zero byte and "xyz" into "abc", as the trim then removes the
// line feed.
QString decodeUntilZero(const QByteArray& bytes) {
    const int zero = bytes.indexOf('\0');
    return QString::fromUtf8(zero < 0 ? bytes : bytes.left(zero)).trimmed();
}

} // namespace

// Collects the facts shown under the technical details. condaPath is the path of the conda
// executable, not of its folder. Each fact stands on its own: a query that fails or runs too long
// leaves its field empty and the rest are still gathered. With an empty path no program is started
// and the disk sizes stay unknown.
EnhancedErrorDialog::SystemDiagnostics
EnhancedErrorDialog::gatherSystemDiagnostics(const QString& condaPath) {
    SystemDiagnostics facts;
    facts.osName = QStringLiteral("Linux");
    facts.osVersion = QSysInfo::prettyProductName();
    facts.architecture = QSysInfo::currentCpuArchitecture();
    facts.condaPath = condaPath;
    QByteArray out, err;
    int exitCode = 0;
    if (!condaPath.isEmpty() && QFileInfo::exists(condaPath)) {
        if (runQuery(condaPath, {QStringLiteral("--version")}, 5000, &out, &err, &exitCode) &&
            exitCode == 0)
            facts.condaVersion = decodeUntilZero(out);
    }
    // The folder of the executable, used below to look for the python beside it and to find its
    // volume. It stays empty without a path, because the absolute path of an empty file name would
    // not mean conda's folder.
    const QString condaDir = condaPath.isEmpty() ? QString() : QFileInfo(condaPath).absolutePath();
    if (!condaPath.isEmpty()) {
        const QString python = condaDir + QStringLiteral("/python");
        if (QFileInfo::exists(python) &&
            runQuery(python, {QStringLiteral("--version")}, 5000, &out, &err, &exitCode)) {
            facts.pythonVersion = QString::fromUtf8(out).trimmed();
            // Python 2 before 3.4-style behaviour printed its version on standard error, so that
            // stream is read when standard output is empty.
            if (facts.pythonVersion.isEmpty())
                facts.pythonVersion = QString::fromUtf8(err).trimmed();
        }
    }
    // -1 means unknown and stays when there is no path or the volume is not valid and ready.
    // formatBytes prints it as "-1 bytes", which differs from a disk that is really full with 0
    // bytes.
    facts.diskSpaceAvailable = -1;
    facts.diskSpaceTotal = -1;
    if (!condaPath.isEmpty()) {
        // The volume of the nearest existing directory above the executable.
        QDir dir(condaDir);
        while (!dir.exists() && !dir.isRoot() && dir.cdUp()) {
        }
        const QStorageInfo storage(dir.absolutePath());
        if (storage.isValid() && storage.isReady()) {
            facts.diskSpaceAvailable = storage.bytesAvailable();
            facts.diskSpaceTotal = storage.bytesTotal();
        }
    }
    if (!condaPath.isEmpty() &&
        runQuery(condaPath,
                 {QStringLiteral("config"), QStringLiteral("--show"), QStringLiteral("channels"),
                  QStringLiteral("--json")},
                 10000, &out, &err, &exitCode) &&
        exitCode == 0) {
        // The addresses are picked out of the JSON text directly. The expression also stops at a
        // double quote, so that the closing quote and comma of a JSON string do not become part of
        // the address. A channel given by a bare name, without http or https, does not appear in
        // the list.
        const QRegularExpression url(QStringLiteral("https?://[^\\s\"]+"));
        auto it = url.globalMatch(QString::fromUtf8(out));
        while (it.hasNext()) facts.configuredChannels << it.next().captured(0);
    }
    facts.orvikHome = engineHomeDirectory();
    // The version file in the engine's home folder is preferred; the version of the running
    // application is used when the file is absent or cannot be opened.
    QFile version(QDir(facts.orvikHome).filePath(QStringLiteral("version.txt")));
    if (version.exists() && version.open(QIODevice::ReadOnly | QIODevice::Text))
        facts.orvikVersion = QString::fromUtf8(version.readAll()).trimmed();
    else
        facts.orvikVersion = QCoreApplication::applicationVersion();
    return facts;
}

// Uses binary units with two decimals: 1536 gives "1.50 KB". The unit is chosen before rounding,
// so 1048575, one byte below a megabyte, gives "1024.00 KB". Values below 1024, negative ones
// included, are printed as plain bytes.
QString EnhancedErrorDialog::formatBytes(qint64 bytes) {
    if (bytes >= 1073741824LL)
        return QStringLiteral("%1 GB").arg(double(bytes) / 1073741824.0, 0, 'f', 2);
    if (bytes >= 1048576LL)
        return QStringLiteral("%1 MB").arg(double(bytes) / 1048576.0, 0, 'f', 2);
    if (bytes >= 1024) return QStringLiteral("%1 KB").arg(double(bytes) / 1024.0, 0, 'f', 2);
    return QStringLiteral("%1 bytes").arg(bytes);
}

// Produces plain text without masking, although the channels may carry user names and passwords.
// Both users of it, the details box and generateReport, pass the result through maskPasswords, and
// a new one has to do so too.
QString EnhancedErrorDialog::formatDiagnostics(const SystemDiagnostics& d) {
    // A false flag is written as "Not tested" rather than "No", because it does not show that a
    // connection was tried and failed.
    auto yes = [](bool on) { return on ? QStringLiteral("Yes") : QStringLiteral("Not tested"); };
    QString text = QStringLiteral("=== SYSTEM DIAGNOSTICS ===\n\n");
    text += QStringLiteral("Operating System: %1\n").arg(d.osName);
    text += QStringLiteral("OS Version: %1\n").arg(d.osVersion);
    text += QStringLiteral("Architecture: %1\n\n").arg(d.architecture);
    text += QStringLiteral("ORVIK Home: %1\n").arg(d.orvikHome);
    text += QStringLiteral("ORVIK Version: %1\n\n").arg(d.orvikVersion);
    text += QStringLiteral("Conda Path: %1\n").arg(d.condaPath);
    text += QStringLiteral("Conda Version: %1\n")
                .arg(d.condaVersion.isEmpty() ? QStringLiteral("Not found") : d.condaVersion);
    text += QStringLiteral("Python Version: %1\n\n")
                .arg(d.pythonVersion.isEmpty() ? QStringLiteral("Unknown") : d.pythonVersion);
    // The exact byte count follows the rounded size, so small differences on a large disk remain
    // visible.
    text += QStringLiteral("Disk Space Available: %1 (%2 bytes)\n")
                .arg(formatBytes(d.diskSpaceAvailable))
                .arg(d.diskSpaceAvailable);
    text += QStringLiteral("Disk Space Total: %1 (%2 bytes)\n\n")
                .arg(formatBytes(d.diskSpaceTotal))
                .arg(d.diskSpaceTotal);
    text += QStringLiteral("Internet Connectivity: %1\n").arg(yes(d.internetReachable));
    text += QStringLiteral("Can Reach ") + QUrl(PackageAddresses::repositoryAddress()).host() +
            QStringLiteral(": %1\n\n").arg(yes(d.repositoryReachable));
    text += QStringLiteral("Configured Channels:\n");
    if (d.configuredChannels.isEmpty()) text += QStringLiteral("  (none)\n");
    for (const QString& channel : d.configuredChannels)
        text += QStringLiteral("  - %1\n").arg(channel);
    return text;
}

// ---- The dialog ---------------------------------------------------------------

EnhancedErrorDialog::EnhancedErrorDialog(const ErrorInfo& error, const QString& condaPath,
                                         QWidget* parent)
    : QDialog(parent), errorInfo(error), condaPath(condaPath) {
    // The title comes from the record, so the window is named after the kind of error.
    setWindowTitle(errorInfo.title);
    setMinimumWidth(StyleHelper::textScaled(600));
    // Has to come before setupUi, which writes the diagnostics into the details box. It runs its
    // programs one after the other on this thread, so the dialog appears only once they have ended
    // or reached their limits.
    diagnostics = gatherSystemDiagnostics(condaPath);
    setupUi();
}

// Shows the dialog modally and returns when the user closes it. The dialog lives on the stack, so
// nothing is left to free. As it creates widgets, it must be called on the GUI thread.
void EnhancedErrorDialog::showError(const ErrorInfo& error, const QString& condaPath,
                                    QWidget* parent) {
    EnhancedErrorDialog dialog(error, condaPath, parent);
    dialog.exec();
}

// The result is shown as rich text, so each step is escaped to keep characters such as "<" and "&"
// literal. The number is filled in before the step, so a percent sign in the step is never read as
// a marker.
QString EnhancedErrorDialog::formatTroubleshootingSteps() const {
    QString text;
    for (int i = 0; i < errorInfo.troubleshootingSteps.size(); ++i)
        text += QStringLiteral("<b>%1.</b> %2<br>")
                    .arg(i + 1)
                    .arg(errorInfo.troubleshootingSteps.at(i).toHtmlEscaped());
    return text;
}

// Builds the plain text that goes to the clipboard and from there to other people. The command,
// the context values, the diagnostics and both output streams can hold channel addresses with
// passwords, so each passes through maskPasswords. A new field taken from a command or its output
// needs the same.
QString EnhancedErrorDialog::generateReport() const {
    using CondaUtils::maskPasswords;
    QString text = QStringLiteral("===== ORVIK PACKAGE MANAGER ERROR REPORT =====\n\n");
    // The time is that of the report, not of the failure; each call writes a new one.
    text += QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
            QStringLiteral("\n\n");
    text += QStringLiteral("=== ERROR INFORMATION ===\n");
    text += QStringLiteral("Category: %1\n").arg(categoryName(errorInfo.category));
    text += QStringLiteral("Title: %1\n").arg(errorInfo.title);
    text += QStringLiteral("Exit Code: %1\n").arg(errorInfo.exitCode);
    text += QStringLiteral("\nCommand:\n%1\n").arg(maskPasswords(errorInfo.command));
    if (!errorInfo.context.isEmpty()) {
        text += QStringLiteral("\nContext:\n");
        // The "url" entry was copied from the raw output, so the values are masked here as well,
        // after lists have been joined to text.
        for (auto it = errorInfo.context.cbegin(); it != errorInfo.context.cend(); ++it)
            text +=
                QStringLiteral("  %1: %2\n").arg(it.key(), maskPasswords(contextText(it.value())));
    }
    text += QStringLiteral("\n=== USER MESSAGE ===\n") + errorInfo.userMessage + QLatin1Char('\n');
    if (!errorInfo.troubleshootingSteps.isEmpty()) {
        text += QStringLiteral("\n=== TROUBLESHOOTING STEPS ===\n");
        for (int i = 0; i < errorInfo.troubleshootingSteps.size(); ++i)
            text += QStringLiteral("%1. %2\n").arg(i + 1).arg(errorInfo.troubleshootingSteps.at(i));
    }
    // Masked as a whole, which covers the channel list as well as the paths.
    text += QLatin1Char('\n') + maskPasswords(formatDiagnostics(diagnostics));
    text += QStringLiteral("\n=== RAW OUTPUT ===\n");
    text += QStringLiteral("\nStandard Error:\n");
    text += errorInfo.standardError.isEmpty()
                ? QStringLiteral("(none)\n")
                : maskPasswords(errorInfo.standardError) + QLatin1Char('\n');
    text += QStringLiteral("\nStandard Output:\n");
    text += errorInfo.standardOutput.isEmpty()
                ? QStringLiteral("(none)\n")
                : maskPasswords(errorInfo.standardOutput) + QLatin1Char('\n');
    text += QStringLiteral("\n===== END OF REPORT =====\n");
    return text;
}

// Builds the widgets from errorInfo and diagnostics, both of which must be complete by now, since
// the labels are not updated later. Widgets are created with this dialog or the details panel as
// parent, which deletes them.
void EnhancedErrorDialog::setupUi() {
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(10);

    auto* header = new QHBoxLayout;
    iconLabel = new QLabel(this);
    // Critical is the default; success and the network and authentication categories below replace
    // it. The range test relies on the order in which ErrorCategory declares its values: one
    // inserted between NetworkConnection and AuthenticationForbidden would get the warning icon
    // too.
    QStyle::StandardPixmap icon = QStyle::SP_MessageBoxCritical;
    if (errorInfo.category == Success)
        icon = QStyle::SP_MessageBoxInformation;
    else if (errorInfo.category >= NetworkConnection &&
             errorInfo.category <= AuthenticationForbidden)
        icon = QStyle::SP_MessageBoxWarning;
    {
        // The style's picture may be smaller than asked: drawn up to the size.
        const int side = StyleHelper::textScaled(48);
        iconLabel->setPixmap(
            StyleHelper::iconAtLeast(style()->standardIcon(icon, nullptr, this), QSize(side, side))
                .pixmap(side, side));
    }
    iconLabel->setAlignment(Qt::AlignTop);
    header->addWidget(iconLabel);
    titleLabel = new QLabel(errorInfo.title, this);
    // Without this, QLabel guesses the format and could read a text that looks like HTML as
    // markup. The message label is set the same way.
    titleLabel->setTextFormat(Qt::PlainText);
    QFont titleFont = titleLabel->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() + 2);
    titleFont.setBold(true);
    titleLabel->setFont(titleFont);
    titleLabel->setWordWrap(true);
    header->addWidget(titleLabel, 1);
    layout->addLayout(header);

    // Makes a new separator on each call, because a widget can have only one place in a layout.
    auto line = [this] {
        auto* frame = new QFrame(this);
        frame->setFrameShape(QFrame::HLine);
        frame->setFrameShadow(QFrame::Sunken);
        return frame;
    };
    layout->addWidget(line());

    messageLabel = new QLabel(errorInfo.userMessage, this);
    messageLabel->setTextFormat(Qt::PlainText);
    messageLabel->setWordWrap(true);
    layout->addWidget(messageLabel);

    // A success record has no steps and gets neither heading nor box. stepsLabel is assigned only
    // in this branch, so code that uses it has to allow for that.
    if (!errorInfo.troubleshootingSteps.isEmpty()) {
        layout->addSpacing(10);
        layout->addWidget(new QLabel(QStringLiteral("<b>Troubleshooting Steps:</b>"), this));
        stepsLabel = new QLabel(this);
        stepsLabel->setTextFormat(Qt::RichText);
        stepsLabel->setText(formatTroubleshootingSteps());
        stepsLabel->setWordWrap(true);
        stepsLabel->setMargin(10);
        stepsLabel->setStyleSheet(QStringLiteral(
            "QLabel { background-color: #f0f0f0; padding: 10px; border-radius: 5px; }"));
        layout->addWidget(stepsLabel);
    }
    layout->addSpacing(10);

    detailsButton =
        new QPushButton(QStringLiteral("\u25B6 Show Technical Details (for support)"), this);
    detailsButton->setFlat(true);
    detailsButton->setCursor(Qt::PointingHandCursor);
    connect(detailsButton, &QPushButton::clicked, this,
            &EnhancedErrorDialog::toggleTechnicalDetails);
    layout->addWidget(detailsButton);

    // The panel wraps the text box so that showing or hiding one widget switches the whole
    // section.
    detailsPanel = new QWidget(this);
    auto* panelLayout = new QVBoxLayout(detailsPanel);
    detailsText = new QTextEdit(detailsPanel);
    detailsText->setReadOnly(true);
    detailsText->setFont(QFont(QStringLiteral("Courier"), 9));
    detailsText->setMinimumHeight(200);
    detailsText->setMaximumHeight(StyleHelper::textScaled(300));
    // Set as plain text, so that angle brackets in conda's output appear as they are. The record
    // holds raw text, which is why both parts are masked here. The user can select and copy from
    // this box, not only through the button.
    detailsText->setPlainText(CondaUtils::maskPasswords(errorInfo.technicalDetails) +
                              QStringLiteral("\n\n") +
                              CondaUtils::maskPasswords(formatDiagnostics(diagnostics)));
    panelLayout->addWidget(detailsText);
    // Starts hidden, in step with detailsVisible being false; otherwise the first click would not
    // open the panel.
    detailsPanel->hide();
    layout->addWidget(detailsPanel);

    layout->addWidget(line());

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    copyButton = new QPushButton(QStringLiteral("Copy Diagnostic Info"), this);
    connect(copyButton, &QPushButton::clicked, this, &EnhancedErrorDialog::copyDiagnosticInfo);
    buttons->addWidget(copyButton);
    okButton = new QPushButton(QStringLiteral("OK"), this);
    // Makes Enter close the dialog instead of pressing another button.
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(okButton);
    layout->addLayout(buttons);
}

// Flips the flag first and then derives both the panel's visibility and the button's text from it,
// so the two cannot disagree.
void EnhancedErrorDialog::toggleTechnicalDetails() {
    detailsVisible = !detailsVisible;
    detailsPanel->setVisible(detailsVisible);
    detailsButton->setText(detailsVisible
                               ? QStringLiteral("\u25BC Hide Technical Details")
                               : QStringLiteral("\u25B6 Show Technical Details (for support)"));
    // Fits the window to its new content: it grows for the panel and shrinks again when the panel
    // is hidden, instead of leaving an empty area.
    adjustSize();
}

// Generates the report anew on each click, so its time is that of the copy, while the diagnostics
// are still those gathered when the dialog was created. The confirmation is modal to this dialog
// and returns to it.
void EnhancedErrorDialog::copyDiagnosticInfo() {
    QGuiApplication::clipboard()->setText(generateReport(), QClipboard::Clipboard);
    QMessageBox::information(
        this, QStringLiteral("Copied"),
        QStringLiteral("Diagnostic information has been copied to clipboard.\n\nYou can now paste "
                       "this into an email to ") +
            PackageAddresses::supportAddress(),
        QMessageBox::Ok);
}
