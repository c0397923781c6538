#include "profiler/profiledata.h"

#include <algorithm>

#include "profiler/profilejsonreader.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <cmath>
#include <unistd.h>

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("ProfileData", text);
}

// A whole number as a 64-bit value; anything else (a fraction, a text, a
// number beyond 64 bits) reads as 0.
qint64 integer(const QJsonValue& value) {
    if (!value.isDouble()) return 0;
    const double d = value.toDouble();
    // Up to 2^53 the double is exact; beyond it the parser's 64-bit integer
    // is asked for, as a double there may have lost the low digits.
    if (std::fabs(d) < 9007199254740992.0) return d == std::floor(d) ? qint64(d) : 0;
    const QVariant variant = value.toVariant();
    if (variant.userType() == QMetaType::LongLong) return variant.toLongLong();
    return 0;
}

ProfileProcedure readProcedure(const QJsonObject& o) {
    ProfileProcedure p;
    p.name = o.value(QLatin1String("name")).toString();
    p.file_idx = integer(o.value(QLatin1String("file_idx")));
    p.line = integer(o.value(QLatin1String("line")));
    p.calls = integer(o.value(QLatin1String("calls")));
    p.cumulative_ms = o.value(QLatin1String("cumulative_ms")).toDouble();
    p.self_ms = o.value(QLatin1String("self_ms")).toDouble();
    p.max_depth = integer(o.value(QLatin1String("max_depth")));
    return p;
}

ProfileLine readLine(const QJsonObject& o) {
    ProfileLine l;
    l.file_idx = integer(o.value(QLatin1String("file_idx")));
    l.line = integer(o.value(QLatin1String("line")));
    l.calls = integer(o.value(QLatin1String("calls")));
    l.cumulative_ms = o.value(QLatin1String("cumulative_ms")).toDouble();
    l.self_ms = o.value(QLatin1String("self_ms")).toDouble();
    return l;
}

ProfileEdge readEdge(const QJsonObject& o) {
    ProfileEdge e;
    const QJsonValue caller = o.value(QLatin1String("caller"));
    if (!caller.isNull()) e.caller = caller.toString();
    e.callee = o.value(QLatin1String("callee")).toString();
    e.calls = integer(o.value(QLatin1String("calls")));
    e.cumulative_ms = o.value(QLatin1String("cumulative_ms")).toDouble();
    return e;
}

QString lastComponent(const QString& path) {
    return QFileInfo(path).fileName();
}

} // namespace

bool ProfileData::loadFromFile(const QString& path) {
    errorText.clear();
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) {
        errorText = tr("Profile output file not found: %1").arg(path);
        return false;
    }
    // A profile lies in a place other users may reach: only a regular file
    // of this user is read, never one a link points to.
    if (info.isSymLink() || !info.isFile() || info.ownerId() != uint(geteuid())) {
        errorText = tr("Cannot open profile output file: %1")
                        .arg(tr("not a regular file owned by the user"));
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        errorText = tr("Cannot open profile output file: %1").arg(file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty()) {
        errorText = tr("Profile output file is empty");
        return false;
    }
    return parseJson(bytes);
}

bool ProfileData::parseJson(const QByteArray& bytes) {
    clear();
    if (readProfileJson(bytes, *this)) {
        postProcess();
        return true;
    }
    // Declined by the fast reader: Qt's parser reads it, or says what is wrong.
    clear();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        errorText =
            tr("JSON parse error at offset %1: %2").arg(error.offset).arg(error.errorString());
        return false;
    }
    if (!document.isObject()) {
        errorText = tr("Invalid profile data format (expected JSON object)");
        return false;
    }
    const QJsonObject root = document.object();
    const QJsonObject session = root.value(QLatin1String("session")).toObject();
    duration_ms = session.value(QLatin1String("duration_ms")).toDouble();
    total_calls = integer(session.value(QLatin1String("total_calls")));
    unique_procs = integer(session.value(QLatin1String("unique_procs")));
    unique_lines = integer(session.value(QLatin1String("unique_lines")));
    peak_stack_depth = integer(session.value(QLatin1String("peak_stack_depth")));
    num_threads = integer(session.value(QLatin1String("num_threads")));
    profiler_overhead_ms = session.value(QLatin1String("profiler_overhead_ms")).toDouble();

    const QJsonObject files = root.value(QLatin1String("files")).toObject();
    for (auto it = files.begin(); it != files.end(); ++it) {
        bool ok = false;
        const qint64 number = it.key().toLongLong(&ok, 10);
        fileTable.insert(ok ? number : 0, it.value().toString());
    }
    for (const QJsonValue& v : root.value(QLatin1String("procedures")).toArray())
        procedureList.append(readProcedure(v.toObject()));
    for (const QJsonValue& v : root.value(QLatin1String("lines")).toArray()) {
        lineList.append(readLine(v.toObject()));
        maxLineSelfMs = std::max(maxLineSelfMs, lineList.last().self_ms);
    }
    for (const QJsonValue& v : root.value(QLatin1String("edges")).toArray())
        edgeList.append(readEdge(v.toObject()));
    postProcess();
    return true;
}

void ProfileData::postProcess() {
    // A for loop's counter is read through the intrinsic vfor, which the
    // compiler writes in place of the counter's name: no call of the
    // program's own, so no procedure or call of the profile's views.
    const auto counterRead = [](const QString& name) {
        return name.compare(QLatin1String("vfor"), Qt::CaseInsensitive) == 0;
    };
    const auto kept =
        std::remove_if(procedureList.begin(), procedureList.end(),
                       [&](const ProfileProcedure& p) { return counterRead(p.name); });
    // The summary's count of procedures is of those the views list.
    unique_procs = std::max<qint64>(0, unique_procs - (procedureList.end() - kept));
    procedureList.erase(kept, procedureList.end());
    edgeList.erase(std::remove_if(edgeList.begin(), edgeList.end(),
                                  [&](const ProfileEdge& e) {
                                      return counterRead(e.callee) || counterRead(e.caller);
                                  }),
                   edgeList.end());
    double totalSelf = 0;
    for (const ProfileProcedure& p : procedureList) totalSelf += p.self_ms;
    // Every share is of the run, as the lines' are: a procedure's self time
    // beside the whole run's, the top-level code's time included; without a
    // duration, of the procedures' sum.
    const double procedureBase = duration_ms > 0 ? duration_ms : totalSelf;
    double totalLineSelf = 0;
    for (const ProfileLine& l : lineList) totalLineSelf += l.self_ms;
    // Each file's name once: the records share the texts.
    QHash<qint64, QString> fileNames;
    for (auto it = fileTable.cbegin(); it != fileTable.cend(); ++it)
        if (!it.value().isEmpty()) fileNames.insert(it.key(), lastComponent(it.value()));
    for (ProfileProcedure& p : procedureList) {
        if (procedureBase > 0) p.selfPercent = p.self_ms / procedureBase * 100;
        p.filePath = fileTable.value(p.file_idx);
        p.fileName = fileNames.value(p.file_idx);
    }
    // A line's share is of the run, so that the shares and the time no line
    // holds add up to it; without a duration, of the lines' sum.
    const double lineBase = duration_ms > 0 ? duration_ms : totalLineSelf;
    unattributed_ms = duration_ms > totalLineSelf ? duration_ms - totalLineSelf : 0;
    for (ProfileLine& l : lineList) {
        if (lineBase > 0) l.timePercent = l.self_ms / lineBase * 100;
        l.filePath = fileTable.value(l.file_idx);
        l.fileName = fileNames.value(l.file_idx);
    }
    for (int i = 0; i < procedureList.size(); ++i) procedureByName.insert(procedureList[i].name, i);
    for (int i = 0; i < edgeList.size(); ++i) {
        edgesByCaller[edgeList[i].caller].append(i);
        edgesByCallee[edgeList[i].callee].append(i);
    }
}

void ProfileData::clear() {
    duration_ms = 0;
    total_calls = unique_procs = unique_lines = peak_stack_depth = num_threads = 0;
    profiler_overhead_ms = 0;
    procedureList.clear();
    lineList.clear();
    edgeList.clear();
    fileTable.clear();
    edgesByCaller.clear();
    edgesByCallee.clear();
    procedureByName.clear();
    maxLineSelfMs = 0;
    unattributed_ms = 0;
    errorText.clear();
}
