/*
 * Parses a tyre formula into a tree of shared, immutable nodes and writes the tree out again,
 * either as the formula of its derivative or as a C++ expression. differentiate runs Parser, then
 * derive, which joins its terms through neg, add, sub, mul, div and ifThen so that trivial ones
 * vanish, and print turns the result into text. toCpp hands the parsed tree straight to printCpp
 * with no simplification in between. Nothing outlives a call, and on failure the caller's output
 * string is left as it was.
 */
#include "TIR_FormulaDerivative.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// The run from Add to Greater has a fixed order: printCpp subtracts Add from the kind to index its
// operator table, so no other kind may be put between these six.
enum class Kind { Number, Name, Negate, Add, Subtract, Multiply, Divide, Less, Greater, Call };

struct Node;
using Ptr = std::shared_ptr<const Node>;

// Nodes are reached through pointers to const once built, so one subtree can hang under several
// parents without copying, as the product rule in derive does with its operands. args is empty for
// Number and Name, has one entry for Negate and two for the binary kinds.
struct Node {
  Kind kind;
  std::string text;  // number as written, name, or lower-case function name
  double number = 0.0;
  std::vector<Ptr> args;
};

// Seventeen significant digits let the text read back as the same double, which is why a computed
// 0.1 shows as 0.10000000000000001 while a literal from the formula keeps its spelling. A negative
// v carries its minus in the text, and precedence allows for that.
Ptr makeNumber(double v) {
  auto n = std::make_shared<Node>();
  n->kind = Kind::Number;
  n->number = v;
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.17g", v);
  n->text = buffer;
  return n;
}
// The comparison is exact and sees Number nodes only, so an unfolded 1 - 1 does not match zero.
// Negative zero compares equal to zero and does match.
bool isNumber(const Ptr& p, double v) { return p->kind == Kind::Number && p->number == v; }
bool isZero(const Ptr& p) { return isNumber(p, 0.0); }

Ptr make(Kind kind, std::vector<Ptr> args, std::string text = std::string()) {
  auto n = std::make_shared<Node>();
  n->kind = kind;
  n->args = std::move(args);
  n->text = std::move(text);
  return n;
}
Ptr call(const std::string& f, std::vector<Ptr> args) {
  return make(Kind::Call, std::move(args), f);
}

// Builders with the literal simplifications.
Ptr neg(const Ptr& a) {
  if (a->kind == Kind::Number) return makeNumber(-a->number);
  if (a->kind == Kind::Negate) return a->args[0];
  return make(Kind::Negate, {a});
}
Ptr add(const Ptr& a, const Ptr& b) {
  if (isZero(a)) return b;
  if (isZero(b)) return a;
  if (a->kind == Kind::Number && b->kind == Kind::Number) return makeNumber(a->number + b->number);
  // Adding a negated term becomes a subtraction: the derivative of sin(x) + cos(x) prints as
  // cos(x) - sin(x).
  if (b->kind == Kind::Negate) return make(Kind::Subtract, {a, b->args[0]});
  return make(Kind::Add, {a, b});
}
Ptr sub(const Ptr& a, const Ptr& b) {
  if (isZero(b)) return a;
  if (isZero(a)) return neg(b);
  if (a->kind == Kind::Number && b->kind == Kind::Number) return makeNumber(a->number - b->number);
  return make(Kind::Subtract, {a, b});
}
Ptr mul(const Ptr& a, const Ptr& b) {
  // This removes the terms that belong to fixed names. For a*x by x the product rule gives 0*x +
  // a*1, which the builders reduce to a. The other factor is dropped whatever its value would be.
  if (isZero(a) || isZero(b)) return makeNumber(0.0);
  if (isNumber(a, 1.0)) return b;
  if (isNumber(b, 1.0)) return a;
  if (isNumber(a, -1.0)) return neg(b);
  if (isNumber(b, -1.0)) return neg(a);
  if (a->kind == Kind::Number && b->kind == Kind::Number) return makeNumber(a->number * b->number);
  // Signs are moved outwards so that an enclosing add finds the Negate at the top and can
  // subtract. Two negated factors cancel, because neg unwraps a Negate.
  if (a->kind == Kind::Negate) return neg(mul(a->args[0], b));
  if (b->kind == Kind::Negate) return neg(mul(a, b->args[0]));
  return make(Kind::Multiply, {a, b});
}
// Two literals stay a quotient, so the derivative of x/4 prints as 1/4 and not as 0.25.
Ptr div(const Ptr& a, const Ptr& b) {
  if (isZero(a)) return makeNumber(0.0);
  if (isNumber(b, 1.0)) return a;
  if (a->kind == Kind::Negate) return neg(div(a->args[0], b));
  return make(Kind::Divide, {a, b});
}
Ptr ifThen(const Ptr& c, const Ptr& a, const Ptr& b) {
  // With just one zero branch the condition still decides the value, so the if has to stay.
  if (isZero(a) && isZero(b)) return makeNumber(0.0);
  return call("if", {c, a, b});
}
Ptr square(const Ptr& a) { return call("pow", {a, makeNumber(2.0)}); }

// Recursive-descent parser: comparison < additive < multiplicative < unary < primary.
class Parser {
 public:
  explicit Parser(const std::string& t) : text(t) {}
  Ptr parseAll(std::string* error) {
    Ptr p = comparison();
    skip();
    // comparison takes at most one operator per level, so a < b < c ends up here with the second <
    // unread.
    if (failed.empty() && pos != text.size())
      failed = "unexpected text at <" + text.substr(pos) + ">";
    if (!failed.empty()) {
      if (error) *error = failed;
      return nullptr;
    }
    return p;
  }

 private:
  void skip() {
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
  }
  bool accept(char c) {
    skip();
    if (pos < text.size() && text[pos] == c) {
      ++pos;
      return true;
    }
    return false;
  }
  // The first message is kept, since later ones tend to follow from it. The zero node is a
  // placeholder that spares the callers null checks; parseAll throws the tree away once failed is
  // set.
  Ptr fail(const std::string& message) {
    if (failed.empty()) failed = message;
    return makeNumber(0.0);
  }
  Ptr comparison() {
    Ptr left = additive();
    if (accept('<')) return make(Kind::Less, {left, additive()});
    if (accept('>')) return make(Kind::Greater, {left, additive()});
    return left;
  }
  Ptr additive() {
    Ptr left = multiplicative();
    // Folding into left makes the operators group from the left: 8 - 4 - 2 is (8 - 4) - 2 = 2,
    // where recursion on the right operand would give 6. multiplicative does the same for 8/4/2 =
    // 1.
    for (;;) {
      if (accept('+'))
        left = make(Kind::Add, {left, multiplicative()});
      else if (accept('-'))
        left = make(Kind::Subtract, {left, multiplicative()});
      else
        return left;
    }
  }
  Ptr multiplicative() {
    Ptr left = unary();
    for (;;) {
      if (accept('*'))
        left = make(Kind::Multiply, {left, unary()});
      else if (accept('/'))
        left = make(Kind::Divide, {left, unary()});
      else
        return left;
    }
  }
  Ptr unary() {
    // A sign binds tighter than * and /, so -a*b is read as (-a)*b. make is used instead of neg to
    // keep the tree as written, which toCpp relies on.
    if (accept('-')) return make(Kind::Negate, {unary()});
    if (accept('+')) return unary();
    return primary();
  }
  Ptr primary() {
    skip();
    // An earlier failure also ends the descent here, and fail then leaves the first message in
    // place.
    if (!failed.empty() || pos >= text.size()) return fail("formula ends early");
    if (accept('(')) {
      Ptr inner = comparison();
      if (!accept(')')) return fail("missing <)>");
      return inner;
    }
    const char c = text[pos];
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') {
      const char* begin = text.c_str() + pos;
      char* end = nullptr;
      // strtod also takes an exponent, so 2e-3 is one number and its minus never reaches additive.
      const double v = std::strtod(begin, &end);
      if (end == begin) return fail("bad number");
      auto n = std::make_shared<Node>();
      n->kind = Kind::Number;
      n->number = v;
      n->text.assign(begin, static_cast<std::size_t>(end - begin));
      pos += static_cast<std::size_t>(end - begin);
      return n;
    }
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      const std::size_t begin = pos;
      while (pos < text.size() &&
             (std::isalnum(static_cast<unsigned char>(text[pos])) || text[pos] == '_'))
        ++pos;
      std::string name = text.substr(begin, pos - begin);
      // A word without a parenthesis after it is a variable and keeps its letter case, even if it
      // is spelled like a function.
      if (!accept('(')) return make(Kind::Name, {}, name);
      std::transform(name.begin(), name.end(), name.begin(),
                     [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
      std::vector<Ptr> args{comparison()};
      while (accept(',')) args.push_back(comparison());
      if (!accept(')')) return fail("missing <)> after the arguments of <" + name + ">");
      // An unknown word gets a count of 1 here, but the list check below rejects it before the
      // count is compared.
      const std::size_t want = name == "if" ? 3 : name == "pow" ? 2 : 1;
      static const char* const known[] = {"if",   "pow",  "sqrt", "exp", "sin", "cos", "tan",
                                          "atan", "acos", "sec",  "csc", "cot", "log"};
      if (std::find(std::begin(known), std::end(known), name) == std::end(known))
        return fail("unknown function <" + name + ">");
      if (args.size() != want) return fail("wrong argument count of <" + name + ">");
      return call(name, std::move(args));
    }
    return fail(std::string("unexpected character <") + c + ">");
  }

  // A reference, not a copy: the string given to the constructor must live as long as the parser.
  const std::string& text;
  std::size_t pos = 0;
  std::string failed;
};

Ptr derive(const Ptr& e, const std::string& x);

// d f(u) / du, times u'
Ptr deriveCall(const std::string& f, const Ptr& u, const Ptr& du) {
  // A function of fixed names ends here as 0 before any factor is built. The tests below fall
  // through to acos, so a one-argument function added to the parser's list needs its own rule
  // above that last line.
  if (isZero(du)) return makeNumber(0.0);
  if (f == "sqrt")
    return ifThen(make(Kind::Greater, {u, makeNumber(0.0)}),
                  div(du, mul(makeNumber(2.0), call("sqrt", {u}))), makeNumber(0.0));
  if (f == "exp") return mul(call("exp", {u}), du);
  if (f == "log") return div(du, u);
  if (f == "sin") return mul(call("cos", {u}), du);
  if (f == "cos") return neg(mul(call("sin", {u}), du));
  if (f == "tan") return mul(square(call("sec", {u})), du);
  if (f == "sec") return mul(mul(call("sec", {u}), call("tan", {u})), du);
  if (f == "csc") return neg(mul(mul(call("cot", {u}), call("csc", {u})), du));
  if (f == "cot") return neg(mul(square(call("csc", {u})), du));
  if (f == "atan") return div(du, add(makeNumber(1.0), square(u)));
  // acos
  return neg(div(du, call("sqrt", {sub(makeNumber(1.0), square(u))})));
}

Ptr derive(const Ptr& e, const std::string& x) {
  switch (e->kind) {
    case Kind::Number: return makeNumber(0.0);
    case Kind::Name: return makeNumber(e->text == x ? 1.0 : 0.0);
    case Kind::Negate: return neg(derive(e->args[0], x));
    case Kind::Add: return add(derive(e->args[0], x), derive(e->args[1], x));
    case Kind::Subtract: return sub(derive(e->args[0], x), derive(e->args[1], x));
    case Kind::Multiply: {
      const Ptr& a = e->args[0];
      const Ptr& b = e->args[1];
      return add(mul(derive(a, x), b), mul(a, derive(b, x)));
    }
    case Kind::Divide: {
      const Ptr& a = e->args[0];
      const Ptr& b = e->args[1];
      Ptr db = derive(b, x);
      // With a fixed divisor the quotient rule shrinks to a'/b. Otherwise both terms are formed:
      // for 1/x the first is 0 and the result prints as -(1/pow(x,2)).
      if (isZero(db)) return div(derive(a, x), b);
      return sub(div(derive(a, x), b), div(mul(a, db), square(b)));
    }
    case Kind::Less:
    // A comparison is constant on either side of its switching point, so its slope is 0 and the
    // jump itself is not represented.
    case Kind::Greater: return makeNumber(0.0);
    case Kind::Call: break;
  }
  const std::string& f = e->text;
  if (f == "if") return ifThen(e->args[0], derive(e->args[1], x), derive(e->args[2], x));
  if (f == "pow") {
    const Ptr& a = e->args[0];
    const Ptr& b = e->args[1];
    Ptr da = derive(a, x);
    Ptr db = derive(b, x);
    Ptr result = makeNumber(0.0);
    if (!isZero(da)) {
      // Lowering a literal exponent at once gives 3*pow(x,2) for pow(x,3), and 2*x without a pow
      // for pow(x,2). The exponent's own term is added separately, so a fixed exponent brings in
      // no log.
      Ptr reduced = b->kind == Kind::Number ? makeNumber(b->number - 1.0) : sub(b, makeNumber(1.0));
      Ptr power = isNumber(reduced, 1.0) ? a : call("pow", {a, reduced});
      result = mul(mul(b, power), da);
    }
    if (!isZero(db)) result = add(result, mul(mul(e, call("log", {a})), db));
    return result;
  }
  // Going into the branches matters for clamps. For acos(if(x > 1,1,x)) the plain chain rule would
  // form 0/sqrt(1 - 1), not a number, in the clamped branch; here that branch is the derivative of
  // acos(1), which is 0.
  const Ptr& u = e->args[0];
  // a function of an if goes into the branches
  if (u->kind == Kind::Call && u->text == "if")
    return ifThen(u->args[0], derive(call(f, {u->args[1]}), x), derive(call(f, {u->args[2]}), x));
  return deriveCall(f, u, derive(u, x));
}

// Printing with the parentheses that precedence needs.
int precedence(const Ptr& e) {
  switch (e->kind) {
    case Kind::Less:
    case Kind::Greater: return 0;
    case Kind::Add:
    case Kind::Subtract: return 1;
    case Kind::Multiply:
    case Kind::Divide: return 2;
    case Kind::Negate: return 3;
    // A negative literal prints with a leading minus, so it ranks with Negate.
    case Kind::Number: return e->number < 0.0 ? 3 : 4;
    default: return 4;
  }
}

void print(const Ptr& e, std::string& out);

void printWrapped(const Ptr& e, bool wrap, std::string& out) {
  if (wrap) out += '(';
  print(e, out);
  if (wrap) out += ')';
}

void print(const Ptr& e, std::string& out) {
  switch (e->kind) {
    case Kind::Number:
    case Kind::Name: out += e->text; return;
    case Kind::Negate:
      out += '-';
      printWrapped(e->args[0], precedence(e->args[0]) < 4, out);
      return;
    case Kind::Less:
    case Kind::Greater:
      print(e->args[0], out);
      out += e->kind == Kind::Less ? " < " : " > ";
      print(e->args[1], out);
      return;
    case Kind::Add:
    case Kind::Subtract:
      printWrapped(e->args[0], precedence(e->args[0]) < 1, out);
      out += e->kind == Kind::Add ? " + " : " - ";
      // To the right of a minus a sum needs parentheses, as x - (a - b) is not x - a - b; after a
      // plus they are left out. Rank 3 is a leading minus, wrapped so that no two signs stand side
      // by side.
      printWrapped(
          e->args[1],
          precedence(e->args[1]) < (e->kind == Kind::Add ? 1 : 2) || precedence(e->args[1]) == 3,
          out);
      return;
    case Kind::Multiply:
    case Kind::Divide:
      printWrapped(e->args[0], precedence(e->args[0]) < 2, out);
      out += e->kind == Kind::Multiply ? '*' : '/';
      // After * a product or quotient stays bare, so a*(b/c) prints as a*b/c, equal in algebra but
      // grouped from the left when read again. After / it is wrapped, because a/(b*c) is not
      // a/b*c.
      printWrapped(e->args[1],
                   precedence(e->args[1]) <= (e->kind == Kind::Multiply ? 1 : 2) ||
                       precedence(e->args[1]) == 3,
                   out);
      return;
    case Kind::Call:
      out += e->text;
      out += '(';
      for (std::size_t i = 0; i < e->args.size(); ++i) {
        if (i) out += ',';
        print(e->args[i], out);
      }
      out += ')';
      return;
  }
}

// The value of a sub-expression of numbers only, formed as the interpreter folds it; false
// for any other.
bool literalValue(const Ptr& e, double* value) {
  // Calls and comparisons do not count as literal even when their arguments are numbers: 1 + 1
  // yields 2, sqrt(4) yields false. *value is written on success only.
  double a = 0.0, b = 0.0;
  switch (e->kind) {
    case Kind::Number: *value = e->number; return true;
    case Kind::Negate:
      if (!literalValue(e->args[0], &a)) return false;
      *value = -a;
      return true;
    case Kind::Add:
    case Kind::Subtract:
    case Kind::Multiply:
    case Kind::Divide:
      if (!literalValue(e->args[0], &a) || !literalValue(e->args[1], &b)) return false;
      *value = e->kind == Kind::Add        ? a + b
               : e->kind == Kind::Subtract ? a - b
               : e->kind == Kind::Multiply ? a * b
                                           : a / b;
      return true;
    default: return false;
  }
}

// C++ text, every operation parenthesised.
bool printCpp(const Ptr& e, const std::function<std::string(const std::string&)>& symbol,
              std::string& out, std::string* error) {
  // Text is appended as the walk proceeds, so a failure leaves a partial expression in out.
  auto arg = [&](std::size_t i) { return printCpp(e->args[i], symbol, out, error); };
  switch (e->kind) {
    case Kind::Number: {
      char buffer[40];
      std::snprintf(buffer, sizeof buffer, "%.17g", e->number);
      std::string text = buffer;
      // %.17g prints 2 without a point; the added .0 makes 1/2 come out as (1.0)/(2.0) = 0.5
      // instead of an integer division giving 0.
      if (text.find_first_of(".eEni") == std::string::npos) text += ".0";
      out += "(" + text + ")";
      return true;
    }
    case Kind::Name: {
      const std::string text = symbol(e->text);
      if (text.empty()) {
        if (error) *error = "unknown name <" + e->text + ">";
        return false;
      }
      out += text;
      return true;
    }
    case Kind::Negate:
      out += "(-";
      if (!arg(0)) return false;
      out += ")";
      return true;
    case Kind::Add:
    case Kind::Subtract:
    case Kind::Multiply:
    case Kind::Divide:
    case Kind::Less:
    case Kind::Greater: {
      static const char ops[] = {'+', '-', '*', '/', '<', '>'};
      out += "(";
      if (!arg(0)) return false;
      // Multiply, for instance, lies two places after Add and so picks '*'.
      out += ops[static_cast<int>(e->kind) - static_cast<int>(Kind::Add)];
      if (!arg(1)) return false;
      out += ")";
      return true;
    }
    case Kind::Call: break;
  }
  const std::string& f = e->text;
  if (f == "if") {
    // if(x > 0,1,2) becomes (((x>(0.0))) != 0 ? (1.0) : (2.0)). The test against 0 accepts a plain
    // number as condition as well as a comparison.
    out += "((";
    if (!arg(0)) return false;
    out += ") != 0 ? ";
    if (!arg(1)) return false;
    out += " : ";
    if (!arg(2)) return false;
    out += ")";
    return true;
  }
  // The interpreter folds an exponent of numbers only into one number. It forms a whole power
  // of at most 60 of anything but a name or numbers as a product (TIR_powOf); a power of a
  // name it takes from the library's pow, whose square TIR_squareOf gives without the call
  // where it must be the product.
  double n = 0.0, base = 0.0;
  if (f == "pow" && literalValue(e->args[1], &n)) {
    const bool name = e->args[0]->kind == Kind::Name;
    if (name && n == 2.0) {
      out += "TIR_squareOf(";
      if (!arg(0)) return false;
      out += ")";
      return true;
    }
    if (!name && !literalValue(e->args[0], &base) && n == std::trunc(n) && std::fabs(n) <= 60.0) {
      // pow(x+1,-2) becomes (1.0/TIR_powOf<2>((x+(1.0)))). The template argument is the magnitude,
      // and the reciprocal supplies the sign.
      out += n < 0.0 ? "(1.0/TIR_powOf<" : "(TIR_powOf<";
      out += std::to_string(static_cast<int>(std::fabs(n))) + ">(";
      if (!arg(0)) return false;
      out += "))";
      return true;
    }
  }
  const char* reciprocal = f == "sec" ? "cos" : f == "csc" ? "sin" : f == "cot" ? "tan" : nullptr;
  out += reciprocal ? std::string("(1.0/std::") + reciprocal + "(" : "std::" + f + "(";
  for (std::size_t i = 0; i < e->args.size(); ++i) {
    if (i) out += ",";
    if (!arg(i)) return false;
  }
  out += reciprocal ? "))" : ")";
  return true;
}

}  // namespace

namespace TIR_FormulaDerivative {

bool toCpp(const std::string& formula, const std::function<std::string(const std::string&)>& symbol,
           std::string* out, std::string* error) {
  Parser parser(formula);
  std::string message;
  Ptr tree = parser.parseAll(&message);
  // Collected locally, because printCpp may fail halfway through.
  std::string text;
  if (!tree || !printCpp(tree, symbol, text, &message)) {
    if (error) *error = "ERROR: Formula <" + formula + "> not understood: " + message + "!\n";
    return false;
  }
  if (out) *out = text;
  return true;
}

bool differentiate(const std::string& formula, const std::string& name, std::string* out,
                   std::string* error) {
  Parser parser(formula);
  std::string message;
  Ptr tree = parser.parseAll(&message);
  if (!tree) {
    if (error) *error = "ERROR: Formula <" + formula + "> not understood: " + message + "!\n";
    return false;
  }
  std::string text;
  // Once the text has parsed nothing more can fail: derive has a rule for each kind of node and
  // each function that Parser lets through.
  print(derive(tree, name), text);
  if (out) *out = text;
  return true;
}

}  // namespace TIR_FormulaDerivative
