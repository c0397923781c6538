// The TeX-math typesetter: a recursive-descent reader of the source into
// boxes (a glyph outline with its width, height above and depth below the
// baseline), laid out the way TeX sets inline math, painted as filled outlines
// into an SVG document so that the picture needs no font where it is shown.
#include "texengine.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QSvgGenerator>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// A laid-out piece of formula. The outline is drawn with its origin on the
// baseline at the box's left edge; y grows downwards, so the box spans
// -ascent .. descent.
struct Box {
    // Ink may reach past width, ascent and descent, as a slanted letter does, so TeX2SVG also
    // measures the outline itself.
    QPainterPath path;
    // The distance to the next item rather than the extent of the ink. It is negative for \!,
    // which pulls the next item back to the left.
    double width = 0;
    double ascent = 0;
    // Negative when the box lies wholly above the baseline, as a raised superscript can.
    double descent = 0;
    // A binary operator or relation: the row puts medium spaces around it.
    bool spaced = false;
};

// Sets item at the right end of row on the same baseline. Heights combine by maximum, so a box
// with a negative descent leaves the row's depth alone. The outline has to be placed before the
// width grows, since the old width is the item's left edge.
void append(Box& row, const Box& item, double gapBefore = 0) {
    row.path.addPath(item.path.translated(row.width + gapBefore, 0));
    row.width += gapBefore + item.width;
    row.ascent = std::max(row.ascent, item.ascent);
    row.descent = std::max(row.descent, item.descent);
}

// Moves a box by dy, where a positive dy is down. A box with ascent 10 and descent 3 moved by -4
// gets ascent 14 and descent -1. Width and the spaced flag carry over.
Box shifted(const Box& b, double dy) {
    Box out = b;
    out.path = b.path.translated(0, dy);
    out.ascent = b.ascent - dy;
    out.descent = b.descent + dy;
    return out;
}

// Math slants letters and leaves other characters upright. Roman and Text use the same upright
// font, but Text also keeps spaces and takes characters such as - and + literally, without
// operator spacing.
enum class Style { Math, Roman, Bold, Text };

// Greek letters and the symbols a graph label uses, by command name.
const QHash<QString, QString>& symbolTable() {
    // Keys are command names without the backslash. The punctuation keys let \{ or \_ set the
    // character itself, which atom() would otherwise take as syntax. The table is built on the
    // first call and shared from then on.
    static const QHash<QString, QString> table = {
        {"alpha", "\u03B1"},
        {"beta", "\u03B2"},
        {"gamma", "\u03B3"},
        {"delta", "\u03B4"},
        {"epsilon", "\u03F5"},
        {"varepsilon", "\u03B5"},
        {"zeta", "\u03B6"},
        {"eta", "\u03B7"},
        {"theta", "\u03B8"},
        {"vartheta", "\u03D1"},
        {"iota", "\u03B9"},
        {"kappa", "\u03BA"},
        {"lambda", "\u03BB"},
        {"mu", "\u03BC"},
        {"nu", "\u03BD"},
        {"xi", "\u03BE"},
        {"pi", "\u03C0"},
        {"varpi", "\u03D6"},
        {"rho", "\u03C1"},
        {"varrho", "\u03F1"},
        {"sigma", "\u03C3"},
        {"varsigma", "\u03C2"},
        {"tau", "\u03C4"},
        {"upsilon", "\u03C5"},
        {"phi", "\u03D5"},
        {"varphi", "\u03C6"},
        {"chi", "\u03C7"},
        {"psi", "\u03C8"},
        {"omega", "\u03C9"},
        {"Gamma", "\u0393"},
        {"Delta", "\u0394"},
        {"Theta", "\u0398"},
        {"Lambda", "\u039B"},
        {"Xi", "\u039E"},
        {"Pi", "\u03A0"},
        {"Sigma", "\u03A3"},
        {"Upsilon", "\u03A5"},
        {"Phi", "\u03A6"},
        {"Psi", "\u03A8"},
        {"Omega", "\u03A9"},
        {"infty", "\u221E"},
        {"partial", "\u2202"},
        {"nabla", "\u2207"},
        {"sum", "\u2211"},
        {"prod", "\u220F"},
        {"int", "\u222B"},
        {"oint", "\u222E"},
        {"ldots", "\u2026"},
        {"cdots", "\u22EF"},
        {"forall", "\u2200"},
        {"exists", "\u2203"},
        {"emptyset", "\u2205"},
        {"neg", "\u00AC"},
        {"prime", "\u2032"},
        {"hbar", "\u210F"},
        {"ell", "\u2113"},
        {"degree", "\u00B0"},
        {"angle", "\u2220"},
        {"langle", "\u27E8"},
        {"rangle", "\u27E9"},
        {"lbrace", "{"},
        {"rbrace", "}"},
        {"{", "{"},
        {"}", "}"},
        {"_", "_"},
        {"%", "%"},
        {"$", "$"},
        {"#", "#"},
        {"&", "&"},
        {"|", "\u2016"},
    };
    return table;
}

// Binary operators and relations, set with spaces around them.
const QHash<QString, QString>& operatorTable() {
    // A name found here gets spaced = true in command(), which is the one difference from a name
    // in symbolTable().
    static const QHash<QString, QString> table = {
        {"times", "\u00D7"},
        {"cdot", "\u22C5"},
        {"pm", "\u00B1"},
        {"mp", "\u2213"},
        {"div", "\u00F7"},
        {"ast", "\u2217"},
        {"circ", "\u2218"},
        {"bullet", "\u2219"},
        {"leq", "\u2264"},
        {"le", "\u2264"},
        {"geq", "\u2265"},
        {"ge", "\u2265"},
        {"neq", "\u2260"},
        {"ne", "\u2260"},
        {"approx", "\u2248"},
        {"equiv", "\u2261"},
        {"sim", "\u223C"},
        {"simeq", "\u2243"},
        {"propto", "\u221D"},
        {"ll", "\u226A"},
        {"gg", "\u226B"},
        {"in", "\u2208"},
        {"notin", "\u2209"},
        {"subset", "\u2282"},
        {"supset", "\u2283"},
        {"subseteq", "\u2286"},
        {"supseteq", "\u2287"},
        {"cup", "\u222A"},
        {"cap", "\u2229"},
        {"wedge", "\u2227"},
        {"vee", "\u2228"},
        {"to", "\u2192"},
        {"rightarrow", "\u2192"},
        {"leftarrow", "\u2190"},
        {"leftrightarrow", "\u2194"},
        {"Rightarrow", "\u21D2"},
        {"Leftarrow", "\u21D0"},
        {"Leftrightarrow", "\u21D4"},
        {"mapsto", "\u21A6"},
        {"perp", "\u22A5"},
        {"parallel", "\u2225"},
    };
    return table;
}

// Reads the source once from left to right, without going back, and builds boxes on the way. Each
// reading method starts at pos_ and leaves it behind what it consumed. An empty optional means
// malformed input and passes up through every caller, so one error rejects the whole source. run()
// does not reset pos_, so an object serves for one run.
class Typesetter {
  public:
    Typesetter(const QString& source, const QFont& font) : src_(source), base_(font) {
        // Lay out in pixels at 96 dots per inch: the SVG's default size is
        // then the formula's size on a 96-dpi screen.
        if (base_.pixelSize() <= 0) {
            // A font sized in pixels reports no point size and one sized in points reports a pixel
            // size of -1. With neither, 10 points are assumed: 10 * 96 / 72 = 13.33, rounded to 13
            // pixels.
            const double pt = base_.pointSizeF() > 0 ? base_.pointSizeF() : 10.0;
            base_.setPixelSize(std::max(1, int(std::lround(pt * 96.0 / 72.0))));
        }
    }

    // The whole source, or nothing when it is not well formed.
    std::optional<Box> run() {
        Box row;
        // Without any $ the whole source is math. With one, even an escaped \$, it starts as text
        // and each bare $ switches: "a $x$" is text, then math.
        bool math = !src_.contains(QLatin1Char('$'));
        while (pos_ < src_.size()) {
            if (src_[pos_] == QLatin1Char('$')) {
                ++pos_;
                math = !math;
                continue;
            }
            if (math) {
                // The list ends before the next $, at a closing brace or at the end of the source.
                // The $ is left for the loop above, which switches the mode.
                std::optional<Box> part = list(1.0, Style::Math, QChar('$'));
                if (!part) return std::nullopt;
                if (pos_ < src_.size() && src_[pos_] == QLatin1Char('}'))
                    return std::nullopt; // a closing brace without its opening one
                appendRow(row, *part);
            } else {
                appendRow(row, textRun());
            }
        }
        // An odd number of switches leaves math on: "a$b" starts as text, switches once and is
        // refused here.
        if (math && src_.contains(QLatin1Char('$'))) return std::nullopt; // an unclosed $
        // Covers sources that give nothing to show, such as "$$", and those whose negative spaces
        // outweigh the rest.
        if (row.width <= 0) return std::nullopt;
        return row;
    }

  private:
    QFont fontFor(double scale, Style style) const {
        QFont f = base_;
        // Pixel sizes are whole numbers and must be above 0, hence the rounding and the floor of
        // 1. A 13-pixel base at scale 0.7 gives 9.1 and so a 9-pixel font.
        f.setPixelSize(std::max(1, int(std::lround(base_.pixelSize() * scale))));
        // Slant and weight are set both ways, so an italic or bold base font does not carry over
        // into upright or regular text.
        f.setItalic(style == Style::Math);
        f.setBold(style == Style::Bold);
        return f;
    }

    // The unit of the spacings and offsets, in pixels. It is not rounded as the font size is: 13
    // pixels at scale 0.7 stay 9.1.
    double em(double scale) const { return base_.pixelSize() * scale; }

    Box glyphs(const QString& text, double scale, Style style) const {
        const QFont f = fontFor(scale, style);
        QFontMetricsF fm(f);
        Box b;
        b.path.addText(0, 0, f, text);
        b.width = fm.horizontalAdvance(text);
        // Ascent and descent are the font's, not those of the ink, so "x" and "A" at one size get
        // equal heights. Scripts and fraction bars therefore keep the same level whichever letter
        // they meet.
        b.ascent = fm.ascent();
        b.descent = fm.descent();
        return b;
    }

    // An empty box that only moves the row along; with no height, it never makes the row taller.
    Box space(double width) const {
        Box b;
        b.width = width;
        return b;
    }

    // Puts one gap between two items when either is spaced, so "a = b" gets one on each side of
    // the sign and "==" gets a single one between the signs. At a 20-pixel base the gap is 4.4
    // pixels. em(1.0) suffices because list() clears the flag at smaller scales.
    void appendRow(Box& row, const Box& item) {
        const double gap = item.spaced || lastSpaced_ ? em(1.0) * 0.22 : 0;
        // The first item gets no gap, so a leading minus starts at the row's left edge.
        append(row, item, row.width > 0 ? gap : 0);
        lastSpaced_ = item.spaced;
    }

    // Text between $ signs is set upright with its spaces kept.
    Box textRun() {
        QString text;
        while (pos_ < src_.size() && src_[pos_] != QLatin1Char('$')) {
            // Only the backslash is skipped here; the character after it is added below without
            // being tested. That is why \$ gives a dollar sign instead of ending the run.
            if (src_[pos_] == QLatin1Char('\\') && pos_ + 1 < src_.size() &&
                QString("$%#&_{}").contains(src_[pos_ + 1]))
                ++pos_;
            text += src_[pos_++];
        }
        // Text next to an operator gets no operator gap from the item before it.
        lastSpaced_ = false;
        return glyphs(text, 1.0, Style::Text);
    }

    // Atoms until the end, a closing brace or `stop`.
    std::optional<Box> list(double scale, Style style, QChar stop = QChar()) {
        Box row;
        // lastSpaced_ belongs to the row being built, and a nested list builds another. In "a+{b}"
        // the plus sets it, the group clears it for its own row, and restoring it lets the outer
        // row still put the gap before the group.
        const bool savedSpaced = lastSpaced_;
        lastSpaced_ = false;
        while (pos_ < src_.size()) {
            const QChar c = src_[pos_];
            // The ending character is not consumed: group(), root() and run() each check which one
            // it was. `stop` is not passed into braced groups, so in \sqrt[{]}]{x} the inner
            // bracket is content and the outer one ends the index.
            if (c == QLatin1Char('}') || (!stop.isNull() && c == stop)) break;
            if (c.isSpace() && style != Style::Text) {
                ++pos_;
                continue;
            }
            std::optional<Box> a = scripted(scale, style);
            if (!a) return std::nullopt;
            // Operator spacing only in the main size, as in TeX's text style.
            if (scale < 1.0) a->spaced = false;
            appendRow(row, *a);
        }
        // The error return above skips this, which does no harm because an error ends the whole
        // run.
        lastSpaced_ = savedSpaced;
        if (row.width == 0) row.ascent = row.descent = 0;
        return row;
    }

    // An atom with its superscript and subscript.
    std::optional<Box> scripted(double scale, Style style) {
        // A script needs a base, so "^2" alone fails in atom(), while "{}^2" works on an empty
        // group.
        std::optional<Box> base = atom(scale, style);
        if (!base) return std::nullopt;
        std::optional<Box> sup, sub;
        for (;;) {
            skipSpaces(style);
            if (pos_ >= src_.size()) break;
            const QChar c = src_[pos_];
            if (c != QLatin1Char('^') && c != QLatin1Char('_')) break;
            ++pos_;
            // Superscript and subscript may come in either order, so "x_i^2" and "x^2_i" fill the
            // same two slots and are laid out alike.
            std::optional<Box>& slot = c == QLatin1Char('^') ? sup : sub;
            if (slot) return std::nullopt; // a double superscript or subscript
            skipSpaces(style);
            // Scripts are read with atom(), not scripted(), so a second ^ comes back to this loop
            // and is refused; x^{a^b} nests through the group. Sizes shrink from 1.0 to 0.7, and
            // then stop at 0.5, as 0.49 falls below the floor.
            slot = atom(std::max(0.5, scale * 0.7), style);
            if (!slot) return std::nullopt;
        }
        // Without scripts the base is returned as it is, so an operator keeps its spaced flag.
        if (!sup && !sub) return base;
        Box out = *base;
        out.spaced = false;
        const double x = out.width;
        double w = 0;
        if (sup) {
            // The script rises with the height of its base, but by at least 0.42 em. With em 20,
            // base ascent 18 and script ascent 12.6, 18 - 6.93 = 11.07 exceeds 8.4 and is used. A
            // tall base such as a fraction lifts the script further.
            const double rise = std::max(em(scale) * 0.42, base->ascent - sup->ascent * 0.55);
            Box s = shifted(*sup, -rise);
            out.path.addPath(s.path.translated(x, 0));
            out.ascent = std::max(out.ascent, s.ascent);
            out.descent = std::max(out.descent, s.descent);
            w = sup->width;
        }
        if (sub) {
            const double drop = std::max(em(scale) * 0.22, base->descent);
            Box s = shifted(*sub, drop);
            out.path.addPath(s.path.translated(x, 0));
            out.ascent = std::max(out.ascent, s.ascent);
            out.descent = std::max(out.descent, s.descent);
            // Both scripts start at the base's right edge, one above the other, so the wider one
            // sets the width.
            w = std::max(w, sub->width);
        }
        // The extra 0.05 em keeps the next item clear of the scripts.
        out.width = x + w + em(scale) * 0.05;
        return out;
    }

    void skipSpaces(Style style) {
        while (style != Style::Text && pos_ < src_.size() && src_[pos_].isSpace()) ++pos_;
    }

    // A braced group, or the next single atom when there is no brace.
    std::optional<Box> argument(double scale, Style style) {
        skipSpaces(style);
        if (pos_ >= src_.size()) return std::nullopt;
        return atom(scale, style);
    }

    std::optional<Box> group(double scale, Style style) {
        ++pos_; // the opening brace
        std::optional<Box> inner = list(scale, style);
        // list() also returns when the source ends, so the brace has to be checked: "{a" is
        // refused here.
        if (!inner || pos_ >= src_.size() || src_[pos_] != QLatin1Char('}')) return std::nullopt;
        ++pos_;
        return inner;
    }

    std::optional<Box> atom(double scale, Style style) {
        if (pos_ >= src_.size()) return std::nullopt;
        const QChar c = src_[pos_];
        if (c == QLatin1Char('{')) return group(scale, style);
        // None of these can begin an atom. A stray brace or script sign thus fails here instead of
        // being drawn.
        if (c == QLatin1Char('}') || c == QLatin1Char('^') || c == QLatin1Char('_'))
            return std::nullopt;
        if (c == QLatin1Char('\\')) return command(scale, style);
        ++pos_;
        // Returning before the operator and minus handling keeps the hyphen and the tight spacing
        // in \text{a-b}.
        if (style == Style::Text) return glyphs(QString(c), scale, Style::Text);
        // In math only letters slant: in "2x" the 2 is upright and the x italic.
        const bool letter = c.isLetter();
        Box b = glyphs(QString(c), scale,
                       letter && style == Style::Math ? Style::Math
                       : style == Style::Bold         ? Style::Bold
                                                      : Style::Roman);
        if (QString("+=<>").contains(c) || c == QChar(0x2212)) b.spaced = true;
        if (c == QLatin1Char('-')) {
            // A minus sign, not a hyphen.
            b = glyphs(QString(QChar(0x2212)), scale, Style::Roman);
            b.spaced = true;
        }
        return b;
    }

    QString commandName() {
        ++pos_; // the backslash
        if (pos_ >= src_.size()) return QString();
        // A command that starts with a non-letter is that one character, so "\,x" is the command
        // "," followed by x. Letters are read as far as they go, so "\pi r" needs its space.
        if (!src_[pos_].isLetter()) return QString(src_[pos_++]);
        const int start = pos_;
        while (pos_ < src_.size() && src_[pos_].isLetter()) ++pos_;
        return src_.mid(start, pos_ - start);
    }

    std::optional<Box> command(double scale, Style style) {
        const QString name = commandName();
        // The source ended right after a backslash.
        if (name.isEmpty()) return std::nullopt;
        if (name == "frac" || name == "dfrac" || name == "tfrac") return fraction(scale, style);
        if (name == "sqrt") return root(scale, style);
        if (name == "mathrm" || name == "operatorname" || name == "textrm" || name == "rm")
            return argument(scale, Style::Roman);
        if (name == "mathbf" || name == "textbf" || name == "boldsymbol")
            return argument(scale, Style::Bold);
        if (name == "mathit" || name == "textit") return argument(scale, Style::Math);
        if (name == "text" || name == "mbox") return argument(scale, Style::Text);
        if (name == "left" || name == "right") {
            // Delimiters are set at the text size: the next character or
            // command is the delimiter itself ("." is none).
            skipSpaces(style);
            if (pos_ < src_.size() && src_[pos_] == QLatin1Char('.')) {
                ++pos_;
                return space(0);
            }
            return atom(scale, Style::Roman);
        }
        // em() returns a double, so the product is formed first and the division is not one of
        // whole numbers; 3 / 18 on its own would be 0. With an em of 18 pixels these commands give
        // 3, 4, 5 and -3 pixels.
        if (name == ",") return space(em(scale) * 3 / 18);
        if (name == ":" || name == ">") return space(em(scale) * 4 / 18);
        if (name == ";") return space(em(scale) * 5 / 18);
        if (name == "!") return space(-em(scale) * 3 / 18);
        if (name == " " || name == "quad") return space(name == " " ? em(scale) / 3 : em(scale));
        if (name == "qquad") return space(em(scale) * 2);
        // The name here is a single backslash: a double backslash in the source gives a space, not
        // a new line.
        if (name == "\\") return space(em(scale) / 3);
        if (auto it = symbolTable().find(name); it != symbolTable().end())
            return glyphs(*it, scale, Style::Roman);
        if (auto it = operatorTable().find(name); it != operatorTable().end()) {
            Box b = glyphs(*it, scale, Style::Roman);
            b.spaced = true;
            return b;
        }
        // Operator names (\sin, \log, ...) and every command this typesetter
        // does not know are set as their names, upright.
        return glyphs(name, scale, style == Style::Bold ? Style::Bold : Style::Roman);
    }

    std::optional<Box> fraction(double scale, Style style) {
        // Nested fractions shrink from 1.0 to 0.8, 0.64 and 0.512, and then stay at 0.5.
        const double inner = std::max(0.5, scale * 0.8);
        std::optional<Box> num = argument(inner, style);
        if (!num) return std::nullopt;
        std::optional<Box> den = argument(inner, style);
        if (!den) return std::nullopt;
        // The floor of 0.6 pixels keeps the bar visible at small sizes.
        const double rule = std::max(0.6, em(scale) * 0.05);
        // The bar sits on the math axis, a quarter em above the baseline.
        const double axis = em(scale) * 0.25;
        const double gap = em(scale) * 0.12;
        const double pad = em(scale) * 0.08;
        const double width = std::max(num->width, den->width) + 2 * pad;
        Box out;
        // Leaves `gap` between the numerator's bottom and the bar. With em 20 and a descent of 3,
        // the shift is 5 + 0.5 + 2.4 + 3 = 10.9, so the bottom lands 7.9 above the baseline and
        // the bar's upper edge is at 5.5. The denominator mirrors this, with its ascent in place
        // of the descent.
        Box n = shifted(*num, -(axis + rule / 2 + gap + num->descent));
        Box d = shifted(*den, -axis + rule / 2 + gap + den->ascent);
        // Each part is centred on the width of the wider one plus the padding.
        out.path.addPath(n.path.translated((width - num->width) / 2, 0));
        out.path.addPath(d.path.translated((width - den->width) / 2, 0));
        out.path.addRect(QRectF(0, -axis - rule / 2, width, rule));
        out.width = width;
        out.ascent = n.ascent;
        out.descent = d.descent;
        return out;
    }

    std::optional<Box> root(double scale, Style style) {
        std::optional<Box> index;
        skipSpaces(style);
        if (pos_ < src_.size() && src_[pos_] == QLatin1Char('[')) {
            ++pos_;
            // The index is a list rather than one atom, so \sqrt[n+1]{x} needs no braces around
            // n+1.
            index = list(std::max(0.5, scale * 0.6), style, QChar(']'));
            if (!index || pos_ >= src_.size() || src_[pos_] != QLatin1Char(']'))
                return std::nullopt;
            ++pos_;
        }
        std::optional<Box> body = argument(scale, style);
        if (!body) return std::nullopt;
        const double rule = std::max(0.6, em(scale) * 0.05);
        const double clearance = em(scale) * 0.12;
        // Measured upwards from the baseline: the radicand, the clearance and the bar. With em 20
        // and ascent 18 it is 18 + 2.4 + 1 = 21.4.
        const double top = body->ascent + clearance + rule;
        const double bottom = body->descent;
        const double sign = em(scale) * 0.55;
        // The index may overlap the first 45% of the sign, and only the rest pushes the sign to
        // the right. With em 20 the sign is 11 wide, so an index 8 wide gives 8 - 4.95 = 3.05, and
        // a narrow one gives 0.
        const double lead = index ? std::max(0.0, index->width - sign * 0.45) : 0;
        Box out;
        // The radical: a short rise, the long stroke down to the bottom and
        // up to the top, then the bar over the radicand.
        QPainterPath radical;
        const double h = top + bottom;
        // Heights are fractions of h counted up from the bottom; adding `bottom` turns them into
        // baseline coordinates.
        radical.moveTo(lead, -h * 0.35 + bottom);
        radical.lineTo(lead + sign * 0.25, -h * 0.45 + bottom);
        radical.lineTo(lead + sign * 0.55, bottom);
        // The path is the middle of the stroke, so half a rule is added to put the bar's upper
        // edge at -top.
        radical.lineTo(lead + sign, -top + rule / 2);
        radical.lineTo(lead + sign + body->width + em(scale) * 0.1, -top + rule / 2);
        QPainterPathStroker stroker;
        stroker.setWidth(rule);
        stroker.setJoinStyle(Qt::MiterJoin);
        stroker.setCapStyle(Qt::FlatCap);
        // The picture is painted by filling, without a pen, so the line has to become an outline
        // of its own thickness first.
        out.path.addPath(stroker.createStroke(radical));
        out.path.addPath(body->path.translated(lead + sign, 0));
        out.width = lead + sign + body->width + em(scale) * 0.15;
        out.ascent = top + rule / 2;
        out.descent = std::max(bottom, body->descent);
        if (index) {
            // Puts the index's bottom 0.05 em above the end of the short rise, which lies 0.45 h
            // above the sign's bottom. Its left edge stays at 0, the room that lead has set aside.
            Box i = shifted(*index, -(h * 0.45 - bottom + index->descent + em(scale) * 0.05));
            out.path.addPath(i.path);
            out.ascent = std::max(out.ascent, i.ascent);
        }
        return out;
    }

    QString src_;
    QFont base_;
    int pos_ = 0;
    // Whether the last item appended to the current row was spaced; list() saves and restores it
    // around nested rows.
    bool lastSpaced_ = false;
};

} // namespace

TeXEngine* TeXEngine::instance() {
    // A function-local static: made on first use, destroyed at exit.
    static TeXEngine engine;
    // The engine stays owned by the static, so callers must not delete the pointer.
    return &engine;
}

// Returns the SVG document as text. An empty string stands for every failure: no GUI application,
// a blank source or one that is not well formed.
QString TeXEngine::TeX2SVG(const QPair<QString, QFont>& texAndFont, const QColor& color) const {
    // Glyph outlines need the font database of a GUI application.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return QString();
    if (texAndFont.first.trimmed().isEmpty()) return QString();
    Typesetter typesetter(texAndFont.first, texAndFont.second);
    std::optional<Box> box = typesetter.run();
    if (!box) return QString();
    // A small margin keeps antialiased edges inside the picture.
    const double margin = 1.0;
    const QRectF bounds = box->path.boundingRect();
    // Takes in both the box and the ink, because glyphs may overhang their advance width and
    // spaces have width but no ink.
    const double left = std::min(0.0, bounds.left()) - margin;
    const double top = std::min(-box->ascent, bounds.top()) - margin;
    const double right = std::max(box->width, bounds.right()) + margin;
    const double bottom = std::max(box->descent, bounds.bottom()) + margin;
    const QSize size(int(std::ceil(right - left)), int(std::ceil(bottom - top)));

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setResolution(96);
    svg.setSize(size);
    // With a view box equal to the size, one unit of the drawing is one pixel of the layout.
    svg.setViewBox(QRect(QPoint(0, 0), size));
    {
        // The inner block ends the painter before the buffer is read, since the generator
        // completes the document when painting ends.
        QPainter p(&svg);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        // Moves the top left corner, margin included, to the origin, as left and top are negative
        // or lie off the view box's corner.
        p.drawPath(box->path.translated(-left, -top));
    }
    return QString::fromUtf8(buffer.data());
}

// Screen density relative to the 96 dots per inch of the layout: 144 gives 1.5. TeX2SVG does not
// apply it. Without a GUI application or a screen the answer is 1.0.
double TeXEngine::dpiRatio() const {
    const auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (app == nullptr || QGuiApplication::primaryScreen() == nullptr) return 1.0;
    return QGuiApplication::primaryScreen()->logicalDotsPerInch() / 96.0;
}
