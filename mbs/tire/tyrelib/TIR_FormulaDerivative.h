#pragma once

#include <functional>
#include <string>

/// Exact symbolic derivatives of tyre formula texts.
///
/// The vocabulary: decimal numbers, names, + - * / with unary minus and parentheses, < and >
/// inside if, and the functions pow, sqrt, exp, sin, cos, tan, atan, acos, sec, csc, cot and
/// if(condition,a,b); function names in any letter case. Every name other than the one
/// differentiated for is held fixed. Conventions:
/// - if(c,a,b) has the derivative if(c,a',b'); a function of an if is taken into the
///   branches, f(if(c,a,b))' = if(c,f(a)',f(b)'), so a clamped branch gives 0;
/// - sqrt(u) has the derivative if(u > 0,u'/(2*sqrt(u)),0): 0 where the root's argument is 0;
/// - products with a literal zero are 0, sums drop literal zeros, if(c,0,0) is 0.
namespace TIR_FormulaDerivative {

/// Writes the derivative of formula with respect to name into *out and returns true; on a
/// text outside the vocabulary returns false with a message in *error.
bool differentiate(const std::string& formula, const std::string& name, std::string* out,
                   std::string* error);

/// Writes formula as a C++ expression over doubles into *out and returns true: symbol gives the
/// C++ text of each name (empty refuses the formula), if(c,a,b) becomes c != 0 ? a : b, sec, csc
/// and cot the reciprocals of cos, sin and tan, numbers double literals of the same value. On a
/// text outside the vocabulary or a refused name returns false with a message in *error.
bool toCpp(const std::string& formula, const std::function<std::string(const std::string&)>& symbol,
           std::string* out, std::string* error);

}  // namespace TIR_FormulaDerivative
