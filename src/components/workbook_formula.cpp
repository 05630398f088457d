/*
 * Turns formula text into postfix tokens, checks token lists, prints them back as text and
 * evaluates them against a grid. Parser is a recursive-descent reader that emits each operator
 * after its operands: A1+2*B1 becomes A1 2 B1 * +, and Paren tokens are kept only so brackets can
 * be printed back. FormulaIsSound simulates the operand stack, and FormulaText and EvaluateFormula
 * refuse any list it rejects before popping. Row numbers in text are shifted by bindFixed on the
 * way in (Reference) and out (RefText). Functions are looked up in one table by name, number or
 * enum value.
 */
#include "components/workbook_formula.h"

#include "platform/text/format.h"
#include "platform/text/text.h"

#include <charconv>
#include <cmath>

namespace wd {

namespace {

// Nesting deeper than this is refused, so outside text cannot exhaust the stack.
constexpr int kMaxDepth = 64;

// Holds a view of the text, a read position and the tokens emitted so far. Precedence comes from
// the call chain Expr (+ -), Term (* /), Unary (-), Primary. The loops inside Expr and Term make
// binary operators left-associative: 1-2-3 emits 1 2 - 3 -.
class Parser {
public:
    Parser(std::string_view text, int bindFixed) : s_(text), bindFixed_(bindFixed) {}

    // A leading '=' is optional, and the whole text must be consumed. "1 2" fails at the leftover
    // "2".
    std::optional<FormulaTokens> Run() {
        Skip();
        if (pos_ < s_.size() && s_[pos_] == '=')
            ++pos_;
        if (!Expr(0))
            return std::nullopt;
        Skip();
        if (pos_ != s_.size())
            return std::nullopt;
        return std::move(out_);
    }

private:
    // Only spaces and tabs count as blanks; a newline is an unexpected character.
    void Skip() {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t'))
            ++pos_;
    }
    bool Eat(char c) {
        Skip();
        if (pos_ < s_.size() && s_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    void Emit(FormulaOp op) { out_.push_back(FormulaToken{op}); }

    // Passes the same depth to Term, so a long chain of + and - loops rather than recursing; only
    // nesting counts against kMaxDepth.
    bool Expr(int depth) {
        if (!Term(depth))
            return false;
        for (;;) {
            if (Eat('+')) {
                if (!Term(depth))
                    return false;
                Emit(FormulaOp::Add);
            } else if (Eat('-')) {
                if (!Term(depth))
                    return false;
                Emit(FormulaOp::Sub);
            } else {
                return true;
            }
        }
    }
    bool Term(int depth) {
        if (!Unary(depth))
            return false;
        for (;;) {
            if (Eat('*')) {
                if (!Unary(depth))
                    return false;
                Emit(FormulaOp::Mul);
            } else if (Eat('/')) {
                if (!Unary(depth))
                    return false;
                Emit(FormulaOp::Div);
            } else {
                return true;
            }
        }
    }
    // Each leading minus goes one level deeper, so more than 64 minus signs in a row are refused.
    // "--1" emits 1 Neg Neg.
    bool Unary(int depth) {
        if (depth > kMaxDepth)
            return false;
        if (Eat('-')) {
            if (!Unary(depth + 1))
                return false;
            Emit(FormulaOp::Neg);
            return true;
        }
        return Primary(depth);
    }
    bool Primary(int depth) {
        Skip();
        if (pos_ >= s_.size())
            return false;
        const char c = s_[pos_];
        // The Paren token follows its contents. Evaluation passes straight through it, but
        // FormulaText prints the brackets where they were typed.
        if (c == '(') {
            ++pos_;
            if (depth > kMaxDepth || !Expr(depth + 1) || !Eat(')'))
                return false;
            Emit(FormulaOp::Paren);
            return true;
        }
        // A literal starts with a digit or a dot; any sign comes from Unary.
        if ((c >= '0' && c <= '9') || c == '.')
            return NumberLiteral();
        // A known function's name and "(" in any case, else a reference.
        size_t p = pos_;
        while (p < s_.size() && std::isalpha(static_cast<unsigned char>(s_[p])))
            ++p;
        // A name counts as a function only when '(' follows. Otherwise the position is restored
        // and the same letters are read as a reference.
        if (const std::optional<FormulaFuncInfo> f = FormulaFuncNamed(s_.substr(pos_, p - pos_))) {
            const size_t save = pos_;
            pos_ = p;
            if (Eat('('))
                return SumArgs(depth, f->func);
            pos_ = save;
        }
        int row = 0, col = 0;
        if (!Reference(row, col))
            return false;
        if (Eat(':'))
            return false; // a range stands only as an argument of SUM
        out_.push_back(FormulaToken{FormulaOp::Ref, 0, row, col});
        return true;
    }
    // SUM() with no arguments is accepted with args 0. Each argument goes one level deeper, and
    // more than 255 are refused. The Sum token follows all its arguments and records their count
    // and function, so AVERAGE(A1:A3,5) emits Area 5 Sum(args 2, Average).
    bool SumArgs(int depth, FormulaFunc func) {
        if (depth > kMaxDepth)
            return false;
        int args = 0;
        if (!Eat(')')) {
            do {
                if (++args > 255 || !SumArg(depth + 1))
                    return false;
            } while (Eat(','));
            if (!Eat(')'))
                return false;
        }
        FormulaToken t{FormulaOp::Sum};
        t.args = args;
        t.func = func;
        out_.push_back(t);
        return true;
    }
    // A range, or any expression.
    bool SumArg(int depth) {
        // Tries a range first. If the text here is not "reference:", the position and any emitted
        // tokens are rolled back and the argument is parsed as an expression, so SUM(A1+1) reads
        // A1+1.
        const size_t save = pos_;
        const size_t mark = out_.size();
        int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
        Skip();
        if (Reference(r1, c1) && Eat(':')) {
            Skip();
            if (!Reference(r2, c2))
                return false;
            // Corners are put in order, so B3:A1 becomes rows 1..3 and columns 1..2.
            FormulaToken t{FormulaOp::Area, 0, std::min(r1, r2), std::min(c1, c2)};
            t.row2 = std::max(r1, r2);
            t.col2 = std::max(c1, c2);
            out_.push_back(t);
            Skip();
            // A range must be the whole argument: SUM(A1:B2*2) is refused here rather than parsed
            // again.
            if (pos_ < s_.size() && s_[pos_] != ',' && s_[pos_] != ')')
                return false;
            return true;
        }
        pos_ = save;
        out_.resize(mark);
        return Expr(depth);
    }
    // A '$' is accepted before the letters and before the digits, then dropped, so $A$1 and A1
    // give the same token.
    bool Reference(int &row, int &col) {
        Skip();
        if (pos_ < s_.size() && s_[pos_] == '$')
            ++pos_;
        int letters = 0;
        col = 0;
        while (pos_ < s_.size() && std::isalpha(static_cast<unsigned char>(s_[pos_]))) {
            // Letters are read as bijective base 26 in either case: A=1, Z=26, AA=27, ab = 1*26+2
            // = 28. More than three letters fail at once.
            col = col * 26 + (std::toupper(static_cast<unsigned char>(s_[pos_])) - 'A' + 1);
            ++pos_;
            if (++letters > 3)
                return false;
        }
        if (letters == 0 || col > kFormulaMaxCol)
            return false;
        if (pos_ < s_.size() && s_[pos_] == '$')
            ++pos_;
        long n = 0;
        int digits = 0;
        while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]))) {
            n = n * 10 + (s_[pos_] - '0');
            ++pos_;
            // The six-digit limit stops n from growing without bound before the range check below.
            if (++digits > 6)
                return false;
        }
        if (digits == 0 || n < 1)
            return false;
        // Text row n is grid row n + bindFixed - 1. With bindFixed 1, A1 is grid row 1; with 2, A1
        // is grid row 2; with 0, A1 would be row 0 and fails the range check.
        row = static_cast<int>(n) + bindFixed_ - 1;
        return row >= 1 && row <= kFormulaMaxRow;
    }
    // Scans digits and dots, then takes an exponent only when a digit follows "e", "e+" or "e-".
    // In "2e", the e is left behind and then fails Run's end check.
    bool NumberLiteral() {
        size_t p = pos_;
        while (p < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[p])) || s_[p] == '.'))
            ++p;
        if (p < s_.size() && (s_[p] == 'e' || s_[p] == 'E')) {
            size_t q = p + 1;
            if (q < s_.size() && (s_[q] == '+' || s_[q] == '-'))
                ++q;
            if (q < s_.size() && std::isdigit(static_cast<unsigned char>(s_[q]))) {
                p = q;
                while (p < s_.size() && std::isdigit(static_cast<unsigned char>(s_[p])))
                    ++p;
            }
        }
        double v = 0;
        // from_chars must stop exactly at the scanned end. "1.2.3" stops after "1.2" and is
        // refused, as is a value too large to be finite, such as 1e400.
        auto [end, ec] = std::from_chars(s_.data() + pos_, s_.data() + p, v);
        if (ec != std::errc() || end != s_.data() + p || !std::isfinite(v))
            return false;
        pos_ = p;
        FormulaToken t{FormulaOp::Number, v};
        out_.push_back(t);
        return true;
    }

    std::string_view s_;
    int bindFixed_;
    size_t pos_ = 0;
    FormulaTokens out_;
};

// The inverse of Reference's row mapping: grid row 3 with bindFixed 2 prints as row 2.
std::string RefText(int row, int col, int bindFixed) {
    return ColumnLetters(col) + std::to_string(row - bindFixed + 1);
}

// Stack entries while evaluating: a value, or a reference not yet read.
struct Operand {
    CellValue value;
    bool isRef = false;
    // A single reference has both corners on the same cell; an Area keeps its ordered corners.
    int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
};

} // namespace

// to_chars without a precision gives the shortest text that reads back as the same double, e.g.
// 0.1 stays "0.1". On failure, "0" is returned.
std::string ShortestNumberText(double v) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

// Bijective base 26, most significant letter first. For 28, d=1 gives 'B', then col 1 gives 'A',
// so the result is "AB". A value of 0 or less gives an empty string.
std::string ColumnLetters(int col) {
    std::string s;
    while (col > 0) {
        const int d = (col - 1) % 26;
        s.insert(s.begin(), static_cast<char>('A' + d));
        col = (col - 1) / 26;
    }
    return s;
}

std::optional<FormulaTokens> ParseFormula(std::string_view text, int bindFixed) {
    // Texts over 8192 bytes are refused before parsing starts.
    if (text.size() > 8192)
        return std::nullopt;
    return Parser(text, bindFixed).Run();
}

// Counts stack depth as evaluation would. Operands push one, Neg and Paren need one, Sum takes
// args and leaves one (so SUM() pushes one), and binary operators take two and leave one. [Ref,
// Number, Add] goes 1, 2, 1 and is sound; [Add], or a list that leaves two values, is not.
bool FormulaIsSound(const FormulaTokens &tokens) {
    size_t depth = 0;
    for (const FormulaToken &t : tokens) {
        switch (t.op) {
        case FormulaOp::Number:
        case FormulaOp::Ref:
        case FormulaOp::Area:
            ++depth;
            break;
        case FormulaOp::Neg:
        case FormulaOp::Paren:
            if (depth < 1)
                return false;
            break;
        case FormulaOp::Sum:
            if (t.args < 0 || depth < static_cast<size_t>(t.args))
                return false;
            depth = depth - t.args + 1;
            break;
        default:
            if (depth < 2)
                return false;
            --depth;
        }
    }
    return depth == 1;
}

// Rebuilds infix text on a stack of strings. No brackets are added beyond the Paren tokens, and
// operators are joined without spaces, so "= A1 + 2" prints back as "A1+2".
std::string FormulaText(const FormulaTokens &tokens, int bindFixed) {
    if (!FormulaIsSound(tokens))
        return {};
    std::vector<std::string> st;
    for (const FormulaToken &t : tokens) {
        switch (t.op) {
        case FormulaOp::Number:
            st.push_back(ShortestNumberText(t.number));
            break;
        case FormulaOp::Ref:
            st.push_back(RefText(t.row, t.col, bindFixed));
            break;
        case FormulaOp::Area:
            st.push_back(RefText(t.row, t.col, bindFixed) + ":" + RefText(t.row2, t.col2, bindFixed));
            break;
        case FormulaOp::Neg:
            st.back() = "-" + st.back();
            break;
        case FormulaOp::Paren:
            st.back() = "(" + st.back() + ")";
            break;
        case FormulaOp::Sum: {
            std::string args;
            // The top args entries are the arguments in order, with a comma before each one except
            // the first. Function names come from the table in upper case, whatever case was
            // typed.
            for (size_t i = st.size() - t.args; i < st.size(); ++i)
                args += (i + t.args == st.size() ? "" : ",") + st[i];
            st.resize(st.size() - t.args);
            st.push_back(std::string(FormulaFuncOf(t.func).name) + "(" + args + ")");
            break;
        }
        default: {
            static const char ops[] = "+-*/";
            const char op = ops[static_cast<int>(t.op) - static_cast<int>(FormulaOp::Add)];
            std::string right = std::move(st.back());
            st.pop_back();
            st.back() += op + right;
        }
        }
    }
    return st.back();
}

namespace {
// Each function's enum value, its name for parsing and printing, and the number
// FormulaFuncNumbered looks it up by.
constexpr FormulaFuncInfo kFormulaFuncs[] = {{FormulaFunc::Sum, "SUM", 4},
                                             {FormulaFunc::Average, "AVERAGE", 5},
                                             {FormulaFunc::Min, "MIN", 6},
                                             {FormulaFunc::Max, "MAX", 7},
                                             {FormulaFunc::Count, "COUNT", 0}};
} // namespace

std::optional<FormulaFuncInfo> FormulaFuncNamed(std::string_view name) {
    for (const FormulaFuncInfo &f : kFormulaFuncs)
        if (SameText(name, f.name))
            return f;
    return std::nullopt;
}

std::optional<FormulaFuncInfo> FormulaFuncNumbered(int excelNumber) {
    for (const FormulaFuncInfo &f : kFormulaFuncs)
        if (f.excelNumber == excelNumber)
            return f;
    return std::nullopt;
}

FormulaFuncInfo FormulaFuncOf(FormulaFunc func) {
    for (const FormulaFuncInfo &f : kFormulaFuncs)
        if (f.func == func)
            return f;
    // An enum value outside the table prints as the first entry.
    return kFormulaFuncs[0];
}

// Walks the postfix tokens with a stack of Operand. References are pushed unread, so SUM can walk
// a whole area and a final lone reference can keep its text. Cells are read through cellAt, and
// any position outside rows by cols reads as empty.
CellValue EvaluateFormula(const FormulaTokens &tokens, int rows, int cols,
                          const std::function<CellValue(int row, int col)> &cellAt) {
    if (!FormulaIsSound(tokens))
        return CellValue::Err(kValueError);
    auto read = [&](int r, int c) {
        return (r < 0 || c < 0 || r >= rows || c >= cols) ? CellValue{} : cellAt(r, c);
    };
    // A value as a number for + - * /: empty is 0, text that reads as a number is that number.
    auto asNumber = [&](const Operand &o) -> CellValue {
        // An area used where one number is needed gives the value error.
        if (o.isRef && (o.r1 != o.r2 || o.c1 != o.c2))
            return CellValue::Err(kValueError);
        const CellValue v = o.isRef ? read(o.r1, o.c1) : o.value;
        switch (v.kind) {
        case CellValue::Kind::Empty:
            return CellValue::Num(0);
        // Blank text counts as 0 and text such as "12" as that number; "abc" gives the value
        // error.
        case CellValue::Kind::Text: {
            if (Trim(v.text).empty())
                return CellValue::Num(0);
            const std::optional<double> d = ParseFloat(v.text);
            return d ? CellValue::Num(*d) : CellValue::Err(kValueError);
        }
        // Numbers and errors pass through unchanged.
        default:
            return v;
        }
    };
    std::vector<Operand> st;
    for (const FormulaToken &t : tokens) {
        switch (t.op) {
        case FormulaOp::Number:
            st.push_back({CellValue::Num(t.number)});
            break;
        case FormulaOp::Ref:
            st.push_back({{}, true, t.row, t.col, t.row, t.col});
            break;
        case FormulaOp::Area:
            st.push_back({{}, true, t.row, t.col, t.row2, t.col2});
            break;
        case FormulaOp::Paren:
            break;
        case FormulaOp::Neg: {
            CellValue v = asNumber(st.back());
            if (v.kind == CellValue::Kind::Number)
                v.number = -v.number;
            st.back() = {v};
            break;
        }
        case FormulaOp::Sum: {
            // Ranges and references: text and empty cells are left out; errors carry (COUNT
            // only counts numbers).
            double total = 0, low = 0, high = 0;
            int count = 0;
            std::optional<CellValue> error;
            // low and high start from the first number taken, so MIN over 5 and 3 gives 3; with no
            // numbers, both stay 0.
            const auto take = [&](const CellValue &v) {
                if (v.kind == CellValue::Kind::Error) {
                    if (!error && t.func != FormulaFunc::Count)
                        error = v;
                    return;
                }
                if (v.kind != CellValue::Kind::Number)
                    return;
                low = count == 0 ? v.number : std::min(low, v.number);
                high = count == 0 ? v.number : std::max(high, v.number);
                total += v.number;
                ++count;
            };
            // Only the top args operands belong to this call. Non-reference operands are already
            // computed values and go through asNumber, while references are walked cell by cell.
            // The first error stops the walk.
            for (size_t i = st.size() - t.args; i < st.size() && !error; ++i) {
                const Operand &o = st[i];
                if (!o.isRef) {
                    take(asNumber(o));
                    continue;
                }
                // Area ends are clipped to the grid. SUM(A1:A3) over 1, "x" and 2 takes 1 and 2:
                // total 3 and count 2, so AVERAGE gives 1.5.
                const int r2 = std::min(o.r2, rows - 1), c2 = std::min(o.c2, cols - 1);
                for (int r = o.r1; r <= r2 && !error; ++r)
                    for (int c = o.c1; c <= c2 && !error; ++c)
                        take(read(r, c));
            }
            CellValue result = CellValue::Num(total);
            if (error)
                result = *error;
            else if (t.func == FormulaFunc::Average)
                result = count > 0 ? CellValue::Num(total / count) : CellValue::Err(kDivZeroError);
            else if (t.func == FormulaFunc::Min)
                result = CellValue::Num(low);
            else if (t.func == FormulaFunc::Max)
                result = CellValue::Num(high);
            else if (t.func == FormulaFunc::Count)
                result = CellValue::Num(count);
            // The arguments are popped and the single result takes their place.
            st.resize(st.size() - t.args);
            st.push_back({result});
            break;
        }
        default: {
            // Both sides are converted before the operator is applied. An error on the left wins
            // over one on the right, and dividing by 0 gives kDivZeroError.
            const CellValue b = asNumber(st.back());
            st.pop_back();
            const CellValue a = asNumber(st.back());
            CellValue out;
            if (a.kind == CellValue::Kind::Error)
                out = a;
            else if (b.kind == CellValue::Kind::Error)
                out = b;
            else if (t.op == FormulaOp::Add)
                out = CellValue::Num(a.number + b.number);
            else if (t.op == FormulaOp::Sub)
                out = CellValue::Num(a.number - b.number);
            else if (t.op == FormulaOp::Mul)
                out = CellValue::Num(a.number * b.number);
            else if (b.number == 0)
                out = CellValue::Err(kDivZeroError);
            else
                out = CellValue::Num(a.number / b.number);
            st.back() = {out};
        }
        }
    }
    // A formula that is one reference shows that cell as it is (a text stays a text).
    const Operand &last = st.back();
    // =A1 on a text cell yields the text itself; on an empty cell, asNumber gives 0.
    const bool single = last.isRef && last.r1 == last.r2 && last.c1 == last.c2;
    CellValue v = single && read(last.r1, last.c1).kind == CellValue::Kind::Text ? read(last.r1, last.c1)
                                                                                 : asNumber(last);
    // An overflow such as 1e308*10 reaches infinity and becomes the value error.
    if (v.kind == CellValue::Kind::Number && !std::isfinite(v.number))
        return CellValue::Err(kValueError);
    return v;
}

} // namespace wd
