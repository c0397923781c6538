// Text helpers shared by the IDE's windows: accelerator marks, common
// prefixes and folders, settings keys, socket-listing lines, multi-line JSON
// strings and the expansion of %{name} macros.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

class QJsonValue;

namespace Utils {

QString removeAccelerators(QString text);
QString doubleAmpersands(QString text);
QString commonPrefix(const QStringList& strings);
QString commonDirectory(const QStringList& fileNames);
QString homeAbbreviated(const QString& path);
QString keyFromCategory(const QString& category);
int compareIgnoringCaseFirst(const QString& a, const QString& b);
// A string, or an array of strings joined by line feeds, into *out.
bool jsonValueToText(const QJsonValue& value, QString* out);
// The local port of one line of a socket listing, -1 when there is none.
int portFromNetstatLine(const QByteArray& line);

// Expands %{name}, %{name:-default}, %{name/pattern/replacement} and
// %{name//pattern/replacement}; the names are resolved by the subclass.
class AbstractMacroExpander {
  public:
    virtual ~AbstractMacroExpander() = default;
    // Finds the next macro at or after *pos that expands; on success *pos is
    // where it starts, *ret its expansion and the result its length (0: none).
    virtual int findNextMacro(const QString& str, int* pos, QString* ret,
                              QSet<AbstractMacroExpander*>* seen = nullptr);
    // The value of the name; seen holds the expanders already asked, so that
    // expanders that consult each other cannot loop.
    virtual bool resolve(const QString& name, QString* ret, QSet<AbstractMacroExpander*>& seen) = 0;

  private:
    bool expandNestedMacros(const QString& str, int* pos, QString* ret,
                            QSet<AbstractMacroExpander*>& seen);
};

void expandAllMacros(QString* str, AbstractMacroExpander* expander);
QString expandAllMacros(const QString& str, AbstractMacroExpander* expander);

} // namespace Utils
