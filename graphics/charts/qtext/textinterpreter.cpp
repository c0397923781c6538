/*
 * Turns chart texts into rich text according to the interpreter number. For LaTeX a recursive
 * reader walks the text once: readSequence() joins atoms, and readAtom() calls it again for a
 * braced group, both advancing the same position. Thus x^{2} becomes x<sup>2</sup>. Malformed
 * markup never fails; it is dropped or shown as typed.
 */
#include "charts/qtext/textinterpreter.h"

#include <QtCore/QHash>

namespace {

// Built on the first call and shared afterwards. Names are stored without the backslash and are
// case-sensitive: gamma and Gamma are different letters.
const QHash<QString, QString>& symbols() {
    static const QHash<QString, QString> table = {
        {"alpha", "α"},   {"beta", "β"},   {"gamma", "γ"},      {"delta", "δ"},    {"epsilon", "ε"},
        {"zeta", "ζ"},    {"eta", "η"},    {"theta", "θ"},      {"iota", "ι"},     {"kappa", "κ"},
        {"lambda", "λ"},  {"mu", "μ"},     {"nu", "ν"},         {"xi", "ξ"},       {"pi", "π"},
        {"rho", "ρ"},     {"sigma", "σ"},  {"tau", "τ"},        {"upsilon", "υ"},  {"phi", "φ"},
        {"chi", "χ"},     {"psi", "ψ"},    {"omega", "ω"},      {"Gamma", "Γ"},    {"Delta", "Δ"},
        {"Theta", "Θ"},   {"Lambda", "Λ"}, {"Xi", "Ξ"},         {"Pi", "Π"},       {"Sigma", "Σ"},
        {"Upsilon", "Υ"}, {"Phi", "Φ"},    {"Psi", "Ψ"},        {"Omega", "Ω"},    {"infty", "∞"},
        {"pm", "±"},      {"times", "×"},  {"cdot", "·"},       {"leq", "≤"},      {"geq", "≥"},
        {"neq", "≠"},     {"approx", "≈"}, {"circ", "°"},       {"partial", "∂"},  {"sum", "∑"},
        {"int", "∫"},     {"sqrt", "√"},   {"rightarrow", "→"}, {"leftarrow", "←"}};
    return table;
}

class LatexReader {
  public:
    // Only a reference is kept, so the text must outlive the reader.
    explicit LatexReader(const QString& text) : m_text(text) {}

    // Everything up to the end, or up to the '}' that closes a group.
    QString readSequence(bool inGroup) {
        QString out;
        while (m_pos < m_text.size()) {
            const QChar c = m_text.at(m_pos);
            // The brace is consumed here, so the caller goes on behind the group. A group that is
            // never closed ends with the text.
            if (c == '}' && inGroup) {
                ++m_pos;
                return out;
            }
            out += readAtom();
        }
        return out;
    }

  private:
    // One character, one command or one braced group.
    QString readAtom() {
        // Reads without a check: callers must make sure that a character is left.
        const QChar c = m_text.at(m_pos++);
        if (c == '{') return readSequence(true);
        // A closing brace with no open group is dropped.
        if (c == '}') return QString();
        if (c == '^' || c == '_') {
            const QString tag = c == '^' ? QStringLiteral("sup") : QStringLiteral("sub");
            // The script is a single atom, as in LaTeX: x^10 raises only the 1, x^{10} raises both
            // digits. A trailing ^ gives an empty pair of tags.
            const QString body = m_pos < m_text.size() ? readAtom() : QString();
            // The two-argument arg() fills both places in one pass, so a %1 typed in the body is
            // not replaced.
            return QStringLiteral("<%1>%2</%1>").arg(tag, body);
        }
        if (c == '$') return QString();
        if (c == '\\') return readCommand();
        // The result is read as rich text, so a typed < has to become &lt; to show.
        return QString(c).toHtmlEscaped();
    }

    QString readCommand() {
        int start = m_pos;
        while (m_pos < m_text.size() && m_text.at(m_pos).isLetter()) ++m_pos;
        if (m_pos == start) {
            // An escaped character such as \{ or \_ stands for itself.
            if (m_pos < m_text.size()) return QString(m_text.at(m_pos++)).toHtmlEscaped();
            return QStringLiteral("\\");
        }
        // The name is the longest run of letters: \mu1 gives μ1, but \mux is looked up as mux, is
        // not found and shows as typed.
        const QString name = m_text.mid(start, m_pos - start);
        auto it = symbols().constFind(name);
        if (it != symbols().constEnd()) return *it;
        return QStringLiteral("\\").append(name).toHtmlEscaped();
    }

    const QString& m_text;
    int m_pos = 0;
};

} // namespace

QString TextInterpreter::toRichText(const QString& text, int interpreter) {
    switch (interpreter) {
    case Plain:
        return text.toHtmlEscaped();
    case LaTeX:
        return latexToRichText(text);
    default:
        return text;
    }
}

// Outside a group a closing brace does not end the reading, so the text behind it is kept.
QString TextInterpreter::latexToRichText(const QString& text) {
    LatexReader reader(text);
    return reader.readSequence(false);
}
