// Translates the node tables of the tyre parts to C++: reads the rows[] table of each part
// source named on the command line, differentiates it as the library does and writes one
// values and one derivatives function per table, with the table's signature.
//   tyrelib_generate OUTPUT.cpp PART.cpp...
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "TIR_FormulaDerivative.h"
#include "TIR_NodeTable.h"

namespace {

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The string fields of the rows[] table: one vector of four per row; adjacent literals join.
bool readTable(const std::string& path, std::vector<std::vector<std::string>>* rows) {
  std::ifstream in(path);
  std::stringstream buffer;
  buffer << in.rdbuf();
  const std::string text = buffer.str();
  std::size_t pos = text.find("rows[] = {");
  if (pos == std::string::npos) return false;
  pos += 10;
  int depth = 1;
  std::vector<std::string> fields;
  bool open = false;  // a field begun
  while (pos < text.size() && depth > 0) {
    const char c = text[pos];
    if (c == '"') {
      const std::size_t end = text.find('"', pos + 1);
      if (end == std::string::npos) return false;
      if (!open) fields.emplace_back();
      fields.back() += text.substr(pos + 1, end - pos - 1);
      open = true;
      pos = end + 1;
      continue;
    }
    if (c == '{') {
      ++depth;
      fields.clear();
      open = false;
    } else if (c == '}') {
      if (--depth == 1) {
        if (fields.size() != 4) return false;
        rows->push_back(fields);
      }
    } else if (c == ',') {
      open = false;
    }
    ++pos;
  }
  return depth == 0 && !rows->empty();
}

std::string quoted(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '\n')
      out += "\\n\"\n    \"";
    else if (c == '"' || c == '\\')
      out += std::string("\\") + c;
    else
      out += c;
  }
  return out + "\"";
}

std::string nameList(const std::string& id, const std::vector<std::string>& names) {
  std::string out = "const char* const " + id + "[] = {";
  for (const std::string& n : names) out += quoted(n) + ", ";
  return out + "nullptr};\n";
}

// Whether a C++ text of the translator reads constants only (c[...] and literals, no node or
// quantity) and at least one constant.
bool isConstantText(const std::string& t) {
  if (t.find("c[") == std::string::npos || t.find("q[") != std::string::npos) return false;
  for (std::size_t i = 0; i + 1 < t.size(); ++i)
    if (t[i] == 'n' && std::isdigit(static_cast<unsigned char>(t[i + 1])) &&
        (i == 0 || !std::isalnum(static_cast<unsigned char>(t[i - 1]))))
      return false;
  return true;
}

// How the calls of the translated texts begin: the library's functions and the powers.
const char* const callStarts[] = {"std::", "TIR_squareOf(", "TIR_powOf<"};

bool isCallAt(const std::string& t, std::size_t i) {
  for (const char* name : callStarts)
    if (t.compare(i, std::strlen(name), name) == 0) return true;
  return false;
}

// Replaces each largest sub-expression of a translated text that reads constants only with a
// cell "c[@k]" of its own (k its index in *hoisted, a text once); a call counts with its name.
// The cells are filled once per tyre by the same expressions, so the values are the same bits.
std::string hoistConstants(const std::string& t, std::vector<std::string>* hoisted) {
  std::string out;
  std::size_t i = 0;
  while (i < t.size()) {
    std::size_t start = i, open = std::string::npos;
    if (t[i] == '(') {
      open = i;
    } else if (isCallAt(t, i)) {
      open = t.find('(', i);
    }
    if (open == std::string::npos) {
      out += t[i++];
      continue;
    }
    std::size_t end = open + 1;
    for (int depth = 1; end < t.size() && depth > 0; ++end)
      depth += t[end] == '(' ? 1 : t[end] == ')' ? -1 : 0;
    const std::string group = t.substr(start, end - start);
    const std::string inner = t.substr(open + 1, end - open - 2);
    const bool single = start == open && inner.rfind("c[", 0) == 0 &&
                        inner.find_first_not_of("0123456789", 2) == inner.size() - 1;
    if (isConstantText(group) && !single) {
      auto it = std::find(hoisted->begin(), hoisted->end(), group);
      if (it == hoisted->end()) it = hoisted->insert(hoisted->end(), group);
      out += "c[@" + std::to_string(it - hoisted->begin()) + "]";
      i = end;
      continue;
    }
    // a call's name and parenthesis as they are, then its arguments
    out += t.substr(start, open + 1 - start);
    i = open + 1;
  }
  return out;
}

// Where the next call of a library function or of the generated powers starts, from i on.
std::size_t nextCall(const std::string& t, std::size_t i) {
  std::size_t at = std::string::npos;
  for (const char* name : callStarts) at = std::min(at, t.find(name, i));
  return at;
}

// The end of the call whose name starts at i ("std::f(...)"): one past its closing parenthesis.
std::size_t callEnd(const std::string& t, std::size_t i) {
  std::size_t end = t.find('(', i) + 1;
  for (int depth = 1; end < t.size() && depth > 0; ++end)
    depth += t[end] == '(' ? 1 : t[end] == ')' ? -1 : 0;
  return end;
}

// Calls of one function's statements computed once each: a call text that occurs more
// than once (at any depth) becomes a local "tK", defined before the first statement that uses
// it. The calls read only constants, quantities and earlier nodes, none of which a statement
// changes, so every occurrence has the same value; the order of the operations inside a call is
// kept, and so are the bits.
class CallTemporaries {
 public:
  void count(const std::string& t) {
    for (std::size_t i = nextCall(t, 0); i != std::string::npos; i = nextCall(t, i + 1))
      ++counts[t.substr(i, callEnd(t, i) - i)];
  }
  // The statement "lhs = t;" with repeated calls replaced, after the definitions it needs.
  std::string statement(const std::string& lhs, const std::string& t) {
    std::string definitions;
    const std::string rhs = rewrite(t, &definitions);
    return definitions + lhs + " = " + rhs + ";\n";
  }

 private:
  std::string rewrite(const std::string& t, std::string* definitions) {
    std::string out;
    std::size_t i = 0;
    for (std::size_t at = nextCall(t, 0); at != std::string::npos; at = nextCall(t, i)) {
      out += t.substr(i, at - i);
      const std::size_t end = callEnd(t, at), open = t.find('(', at);
      const std::string call = t.substr(at, end - at);
      auto named = names.find(call);
      if (named != names.end()) {
        out += named->second;
      } else {
        const std::string inner = t.substr(open + 1, end - open - 2);
        const std::string text = t.substr(at, open + 1 - at) + rewrite(inner, definitions) + ")";
        if (counts[call] > 1) {
          const std::string name = "t" + std::to_string(names.size());
          definitions->append("  const double ").append(name).append(" = ").append(text);
          definitions->append(";\n");
          names.emplace(call, name);
          out += name;
        } else {
          out += text;
        }
      }
      i = end;
    }
    return out + t.substr(i);
  }

  std::map<std::string, int> counts;
  std::map<std::string, std::string> names;
};

// One table as C++; false with a message when a text does not translate.
bool translateTable(const std::vector<std::vector<std::string>>& fields, int index,
                    std::string* code, int* numHoisted, std::string* error) {
  std::vector<TIR_NodeRow> rows;
  rows.reserve(fields.size());
  for (const auto& f : fields)
    rows.push_back({f[0].c_str(), f[1].c_str(), f[2].c_str(), f[3].c_str()});
  const int numRows = static_cast<int>(rows.size());
  std::string errors;
  const std::vector<TIR_PreparedRow> prepared = TIR_prepareRows(rows.data(), numRows, &errors);
  if (!errors.empty()) {
    *error = errors;
    return false;
  }
  int numInputs = 0;
  while (numInputs < numRows && fields[numInputs][1] == "0.0" && fields[numInputs][2].empty() &&
         fields[numInputs][3].empty())
    ++numInputs;

  std::vector<std::string> constants, variables;
  auto indexOf = [](std::vector<std::string>& list, const std::string& name) {
    auto it = std::find(list.begin(), list.end(), name);
    if (it == list.end()) it = list.insert(list.end(), name);
    return static_cast<int>(it - list.begin());
  };
  // nodes read by the value texts and by the derivative texts
  std::vector<bool> valueRead(rows.size(), false), derivativeRead(rows.size(), false);
  bool inDerivative = false;
  // (left side, expression) of each function's statements
  std::vector<std::pair<std::string, std::string>> values, derivatives;
  // constant sub-expressions of the value texts, cells after the constants
  std::vector<std::string> hoisted;
  int slot = 0;
  for (int r = numInputs; r < numRows; ++r) {
    const TIR_PreparedRow& p = prepared[static_cast<std::size_t>(r)];
    // the symbols of the node's texts: its dependencies found among the earlier rows, then its
    // quantities, every other name a constant
    std::map<std::string, std::string> symbols;
    for (const auto& d : p.depends)
      for (int k = 0; k < r; ++k)
        if (fields[static_cast<std::size_t>(k)][0] == d.first) {
          symbols.emplace(lower(d.first), "n" + std::to_string(k));
          break;
        }
    for (const auto& q : p.partials)
      symbols.emplace(lower(TIR_quantityNames[q.first]), "q[" + std::to_string(q.first) + "]");
    auto symbol = [&](const std::string& name) -> std::string {
      const std::string key = lower(name);
      auto it = symbols.find(key);
      if (it == symbols.end()) return "c[" + std::to_string(indexOf(constants, key)) + "]";
      indexOf(variables, key);
      if (it->second[0] == 'n')
        (inDerivative ? derivativeRead : valueRead)[std::stoul(it->second.substr(1))] = true;
      return it->second;
    };
    std::string text;
    inDerivative = false;
    if (!TIR_FormulaDerivative::toCpp(fields[static_cast<std::size_t>(r)][1], symbol, &text, error))
      return false;
    values.emplace_back(std::to_string(r), hoistConstants(text, &hoisted));
    std::vector<std::string> texts;
    for (const auto& q : p.partials) texts.push_back(q.second);
    // the library registers the dependencies found among the earlier rows
    for (const auto& d : p.depends) {
      bool isFound = false;
      for (int k = 0; k < r; ++k)
        isFound = isFound || fields[static_cast<std::size_t>(k)][0] == d.first;
      if (isFound) texts.push_back(d.second);
    }
    inDerivative = true;
    for (const std::string& t : texts) {
      if (!TIR_FormulaDerivative::toCpp(t, symbol, &text, error)) return false;
      derivatives.emplace_back("  d[" + std::to_string(slot++) + "]", text);
    }
  }
  // inputs that the values read, every node that a derivative reads
  std::string valueLoads, derivativeLoads;
  for (int k = 0; k < numRows; ++k) {
    const std::string load =
        "  const double n" + std::to_string(k) + " = *v[" + std::to_string(k) + "];\n";
    if (k < numInputs && valueRead[static_cast<std::size_t>(k)]) valueLoads += load;
    if (derivativeRead[static_cast<std::size_t>(k)]) derivativeLoads += load;
  }
  // the hoisted cells follow the constants
  const int numConstants = static_cast<int>(constants.size());
  auto placeCells = [&](std::string t) {
    for (std::size_t at = t.find("c[@"); at != std::string::npos; at = t.find("c[@", at)) {
      const std::size_t end = t.find(']', at);
      const int k = std::stoi(t.substr(at + 3, end - at - 3));
      t.replace(at, end - at, "c[" + std::to_string(numConstants + k));
    }
    return t;
  };
  std::string valueCode, derivativeCode;
  CallTemporaries valueCalls, derivativeCalls;
  for (auto& e : values) valueCalls.count(e.second = placeCells(e.second));
  for (const auto& e : values)
    valueCode += valueCalls.statement("  const double n" + e.first, e.second) + "  *v[" + e.first +
                 "] = n" + e.first + ";\n";
  for (const auto& e : derivatives) derivativeCalls.count(e.second);
  for (const auto& e : derivatives) derivativeCode += derivativeCalls.statement(e.first, e.second);
  std::string hoist;
  for (std::size_t k = 0; k < hoisted.size(); ++k)
    hoist +=
        "  c[" + std::to_string(numConstants + static_cast<int>(k)) + "] = " + hoisted[k] + ";\n";
  const std::string id = std::to_string(index);
  std::string& out = *code;
  out += "// " + fields.back()[0] + "\n";
  out += "void hoist" + id + "(double* c) {\n  (void)c;\n" + hoist + "}\n";
  *numHoisted = static_cast<int>(hoisted.size());
  out += "void values" + id +
         "(const double* c, const double* q, double* const* v) {\n"
         "  (void)c, (void)q;\n" +
         valueLoads + valueCode + "}\n";
  out += "void derivatives" + id +
         "(const double* c, const double* q, double* const* v, double* d) {\n"
         "  (void)c, (void)q, (void)v, (void)d;\n" +
         derivativeLoads + derivativeCode + "}\n";
  out += nameList("constants" + id, constants) + nameList("variables" + id, variables);
  std::string signature;
  for (const auto& f : fields) signature += f[0] + "|" + f[1] + "|" + f[2] + "|" + f[3] + "\n";
  out += "const char signature" + id + "[] =\n    " + quoted(signature) + ";\n\n";
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: tyrelib_generate OUTPUT.cpp PART.cpp...\n";
    return 2;
  }
  std::string code =
      "// Generated by mbs/tire/tyrelib/generate/TIR_GenerateCompiled.cpp from the node tables of\n"
      "// the tyre parts; do not edit by hand.\n"
      "#include <cmath>\n#include <string>\n\n#include \"TIR_NodeTable.h\"\n#include "
      "\"TIR_Powers.h\"\n\nnamespace {\n\n";
  std::string table = "const TIR_CompiledGroup groups[] = {\n";
  int index = 0;
  for (int a = 2; a < argc; ++a) {
    std::vector<std::vector<std::string>> fields;
    if (!readTable(argv[a], &fields)) {
      std::cerr << "tyrelib_generate: no node table in " << argv[a] << "\n";
      return 1;
    }
    std::string error;
    int numHoisted = 0;
    if (!translateTable(fields, index, &code, &numHoisted, &error)) {
      std::cerr << "tyrelib_generate: " << argv[a] << ": " << error << "\n";
      return 1;
    }
    const std::string id = std::to_string(index);
    int numInputs = 0, numSlots = 0;
    {
      std::vector<TIR_NodeRow> rows;
      rows.reserve(fields.size());
      for (const auto& f : fields)
        rows.push_back({f[0].c_str(), f[1].c_str(), f[2].c_str(), f[3].c_str()});
      std::string ignored;
      const auto prepared = TIR_prepareRows(rows.data(), static_cast<int>(rows.size()), &ignored);
      while (numInputs < static_cast<int>(fields.size()) && fields[numInputs][1] == "0.0" &&
             fields[numInputs][2].empty() && fields[numInputs][3].empty())
        ++numInputs;
      for (std::size_t r = static_cast<std::size_t>(numInputs); r < fields.size(); ++r) {
        numSlots += static_cast<int>(prepared[r].partials.size());
        for (const auto& d : prepared[r].depends)
          for (std::size_t k = 0; k < r; ++k)
            if (fields[k][0] == d.first) {
              ++numSlots;
              break;
            }
      }
    }
    // NOLINTBEGIN(performance-inefficient-string-concatenation): one table line per group, at build
    table += "    {signature" + id + ", " + std::to_string(numInputs) + ", " +
             std::to_string(numSlots) + ", constants" + id + ", int(sizeof constants" + id +
             " / sizeof constants" + id + "[0]) - 1, variables" + id + ", int(sizeof variables" +
             id + " / sizeof variables" + id + "[0]) - 1, " + std::to_string(numHoisted) +
             ", hoist" + id + ", values" + id + ", derivatives" + id + "},\n";
    // NOLINTEND(performance-inefficient-string-concatenation)
    ++index;
  }
  code += table +
          "};\n\n}  // namespace\n\n"
          "const TIR_CompiledGroup* TIR_findCompiledGroup(const std::string& signature) {\n"
          "  for (const TIR_CompiledGroup& g : groups)\n"
          "    if (signature == g.signature) return &g;\n"
          "  return nullptr;\n}\n";
  std::ofstream out(argv[1]);
  out << code;
  return out ? 0 : 1;
}
