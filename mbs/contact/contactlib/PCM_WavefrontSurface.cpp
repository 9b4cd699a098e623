// Contact surfaces from Wavefront .obj files: vertex lines "v x y z" and face lines of 3 to 5
// vertex tokens, all vertices before the first face. Lines, tokens and vertex ids are bounded and
// checked; a failure prints one message naming the file and the line and returns 0.

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <string>
#include <string_view>
#include <vector>

#include "PCM_Core.h"

namespace {

constexpr int maxLine = 255;  // characters of a line, without its line break
constexpr int maxToken = 63;  // characters of a face token
constexpr int maxTokens = 6;  // tokens counted on a face line; more than 5 is an error

// the whole file; false when it cannot be read
bool readFile(std::FILE* file, std::string* text) {
  // the size where the file can tell it, read on to the end in any case
  if (std::fseek(file, 0, SEEK_END) == 0) {
    const long size = std::ftell(file);
    if (size > 0) text->reserve(static_cast<std::size_t>(size));
  }
  std::rewind(file);
  char chunk[1 << 16];
  std::size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) text->append(chunk, got);
  return !std::ferror(file);
}

// a blank of the "C" locale
bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The lines of a text without their line breaks (and without a carriage return before one). The
// last line is read whether or not it ends in a line break.
class Lines {
 public:
  explicit Lines(const std::string& text, std::size_t at = 0) : text(text), at(at) {}
  std::size_t position() const { return at; }
  // false at the end of the text; *tooLong is set when the line exceeds maxLine characters
  bool next(std::string_view* line, bool* tooLong) {
    if (at >= text.size()) return false;
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string_view found(text.data() + at, end - at);
    at = end + 1;
    if (!found.empty() && found.back() == '\r') found.remove_suffix(1);
    *tooLong = found.size() > static_cast<std::size_t>(maxLine);
    *line = found;
    return true;
  }

 private:
  const std::string& text;
  std::size_t at;
};

bool isVertexLine(std::string_view line) {
  return line.size() >= 2 && line[0] == 'v' && line[1] == ' ';
}

bool isFaceLine(std::string_view line) { return !line.empty() && line[0] == 'f'; }

// splits a face line after its first character into blank-separated tokens (at most maxTokens)
int faceTokens(std::string_view line, std::string_view tokens[maxTokens], bool* tooLong) {
  int count = 0;
  *tooLong = false;
  std::size_t i = 1;
  while (count < maxTokens) {
    while (i < line.size() && isBlank(line[i])) ++i;
    if (i >= line.size()) break;
    std::size_t start = i;
    while (i < line.size() && !isBlank(line[i])) ++i;
    if (i - start > static_cast<std::size_t>(maxToken)) *tooLong = true;
    tokens[count++] = line.substr(start, i - start);
  }
  return count;
}

// the line as printed in messages: bytes that are not printable become '?'
std::string printable(std::string_view line) {
  std::string out(line);
  for (char& c : out)
    if (!std::isprint(static_cast<unsigned char>(c)) && c != '\t') c = '?';
  return out;
}

void readFailure(int level, const char* path, int lineNo, std::string_view line) {
  if (level == 6)
    pcm_print(6,
              "\n** FATAL ERROR in loading contact surface %s:\n   Cannot read line %d = '%s'.\n\n",
              path, lineNo, printable(line).c_str());
  else
    pcm_print(5, "\n** ERROR in loading contact surface %s:\n   Cannot read line %d = '%s'.\n\n",
              path, lineNo, printable(line).c_str());
}

struct FileCloser {
  std::FILE* file;
  ~FileCloser() {
    if (file) std::fclose(file);
  }
};

// vertex line: three finite numbers after the "v", "D" and "d" read as "e"
bool readVertex(std::string_view line, double scale, pcm_vec3* vertex) {
  if (line.size() > static_cast<std::size_t>(maxLine)) return false;
  // three plain decimal numbers, each up to a blank or the end, directly from the line; anything
  // else (an exponent letter D or d among them) from a copy as below
  {
    const char* p = line.data() + 1;
    const char* const last = line.data() + line.size();
    double values[3];
    bool plain = true;
    for (int k = 0; k < 3 && plain; ++k) {
      while (p < last && isBlank(*p)) ++p;
      const std::from_chars_result read = std::from_chars(p, last, values[k]);
      plain = read.ec == std::errc() && (read.ptr == last || isBlank(*read.ptr));
      p = read.ptr;
    }
    if (plain) {
      for (int k = 0; k < 3; ++k) {
        const double value = values[k] * scale;
        if (!std::isfinite(value)) return false;
        (*vertex)[k] = value;
      }
      return true;
    }
  }
  char copy[maxLine + 1];
  line.copy(copy, line.size());
  copy[line.size()] = '\0';
  for (std::size_t i = 2; i < line.size(); ++i)
    if (copy[i] == 'D' || copy[i] == 'd') copy[i] = 'e';
  const char* p = copy + 1;
  const char* const last = copy + line.size();
  for (int k = 0; k < 3; ++k) {
    // a plain decimal number up to a blank or the end directly, anything else as strtod reads it
    const char* start = p;
    while (start < last && isBlank(*start)) ++start;
    double value = 0;
    const std::from_chars_result read = std::from_chars(start, last, value);
    const char* end = read.ptr;
    if (read.ec != std::errc() || (end < last && !isBlank(*end))) {
      char* stop = nullptr;
      value = std::strtod(p, &stop);
      end = stop;
    }
    if (end == p) return false;
    value *= scale;
    if (!std::isfinite(value)) return false;
    (*vertex)[k] = value;
    p = end;
  }
  return true;
}

// a run of lines read by the second pass: where it begins in the text, the lines, vertices and
// triangles before it; it ends where the next run begins
struct Run {
  std::size_t at = 0;
  int lineNo = 0;
  long nvert = 0, nface = 0;
};

// the first line of a run that the second pass cannot take
struct Failure {
  enum Kind { none, unreadable, vertexId, count } kind = none;
  int lineNo = 0;
  std::string_view line, token;
};

// second pass over the lines [run.at, end) of a text whose structure the first pass checked:
// vertices and fan triangles into their places in surf; counts the vertices and triangles read
Failure readRun(const std::string& text, const Run& run, std::size_t end, double scale, int orient,
                tcosu* surf, long* nvert, long* nface) {
  Lines lines(text, run.at);
  std::string_view line, tokens[maxTokens];
  bool tooLong = false;
  int lineNo = run.lineNo;
  long v = run.nvert, f = run.nface;
  const long vertices = surf->nvert, faces = surf->nface;
  *nvert = *nface = 0;
  while (lines.position() < end && lines.next(&line, &tooLong)) {
    ++lineNo;
    if (isVertexLine(line)) {
      pcm_vec3 vertex{};
      if (v >= vertices || !readVertex(line, scale, &vertex))
        return {Failure::unreadable, lineNo, line, {}};
      surf->vert[v++] = vertex;
    } else if (isFaceLine(line)) {
      bool tokenTooLong = false;
      int count = faceTokens(line, tokens, &tokenTooLong);
      if (tokenTooLong || count < 3 || count > 5) return {Failure::unreadable, lineNo, line, {}};
      if (f + count - 2 > faces) return {Failure::count, lineNo, line, {}};
      int ids[5];
      for (int k = 0; k < count; ++k) {
        // the token ends in a blank, a line break or the text's terminating zero
        const char* digits = tokens[k].data();
        const char* stop = digits;
        long value = 0;
        errno = 0;
        // up to nine leading digits directly, anything else as strtol reads it
        while (stop < digits + tokens[k].size() && stop - digits < 10 && *stop >= '0' &&
               *stop <= '9')
          value = 10 * value + (*stop++ - '0');
        if (stop == digits || stop - digits == 10) {
          char* after = nullptr;
          value = std::strtol(digits, &after, 10);
          stop = after;
        }
        if (stop == digits) return {Failure::unreadable, lineNo, line, {}};
        if (errno == ERANGE || value < 1 || value > vertices)
          return {Failure::vertexId, lineNo, line, tokens[k]};
        ids[k] = static_cast<int>(value);
      }
      for (int k = 1; k + 1 < count; ++k) {
        if (orient == 1)
          surf->face[f++] = {ids[0], ids[k + 1], ids[k]};
        else
          surf->face[f++] = {ids[0], ids[k], ids[k + 1]};
      }
    }
  }
  *nvert = v - run.nvert;
  *nface = f - run.nface;
  return {};
}

// lines of a run of the second pass; the runs of a file are shared out in order among at most
// maxTasks tasks, each on a thread of its own
constexpr int runLines = 1 << 14;
constexpr std::size_t maxTasks = 8;

}  // namespace

int pcm_creacosu(troot* root, int kind, int orient, double scale, const char* path) {
  if (kind != 0) {
    pcm_print(2, " * Load contact surface.\n");
    pcm_print(6,
              "\n** FATAL ERROR in loading contact surface %s:\n   Contact surface dimensions are "
              "out of range:\n   Number of vertices = %ld\n   Number of faces    = %ld\n\n",
              "Surface Name", 0L, 0L);
    return 0;
  }
  const double effectiveScale = std::fabs(scale) < 1e-37 ? 1.0 : scale;
  for (int k = 0; k < root->nsurf(); ++k) {
    const tcosu& s = *root->surfs[k];
    if (s.path == path && std::fabs(s.scale - effectiveScale) < 1e-16 && s.orient == orient)
      return -(k + 1);
  }

  FileCloser closer{std::fopen(path, "r")};
  std::FILE* file = closer.file;
  if (!file) {
    pcm_print(6, "\n** FATAL ERROR in loading contact surface:\n   Cannot open file %s.\n\n", path);
    return 0;
  }
  pcm_print(3, " * Read wavefront file %s.\n", path);
  std::string text;
  if (!readFile(file, &text)) {
    pcm_print(6, "\n** FATAL ERROR in loading contact surface:\n   Cannot open file %s.\n\n", path);
    return 0;
  }
  Lines lines(text);

  // first pass: count vertices and triangles, check the structure of every line; note where
  // the runs of the second pass begin
  std::string_view line, tokens[maxTokens];
  long nvert = 0, nface = 0;
  int lineNo = 0;
  bool inFaces = false, tooLong = false;
  std::vector<Run> runs;
  for (;;) {
    if (lineNo % runLines == 0) runs.push_back({lines.position(), lineNo, nvert, nface});
    if (!lines.next(&line, &tooLong)) break;
    ++lineNo;
    if (tooLong) {
      pcm_print(6,
                "\n** FATAL ERROR in loading contact surface %s:\n   Line %d is longer than %d "
                "characters.\n\n",
                path, lineNo, maxLine);
      return 0;
    }
    if (isFaceLine(line)) {
      bool tokenTooLong = false;
      int count = faceTokens(line, tokens, &tokenTooLong);
      if (tokenTooLong) {
        pcm_print(6,
                  "\n** FATAL ERROR in loading contact surface %s:\n   Face token longer than %d "
                  "characters in line %d.\n\n",
                  path, maxToken, lineNo);
        return 0;
      }
      if (count < 3 || count > 5) {
        readFailure(6, path, lineNo, line);
        return 0;
      }
      nface += count - 2;
      inFaces = true;
    } else if (isVertexLine(line)) {
      if (inFaces) {
        pcm_print(6,
                  "\n** FATAL ERROR in loading contact surface %s:\n   Vertex after face "
                  "detected in line %d = '%s'.\n\n",
                  path, lineNo, printable(line).c_str());
        return 0;
      }
      ++nvert;
    }
  }
  const int lineCount = lineNo;
  if (nvert < 3 || nface < 1) {
    pcm_print(6,
              "\n** FATAL ERROR in loading contact surface %s:\n   Contact surface dimensions are "
              "out of range:\n   Number of vertices = %ld\n   Number of faces    = %ld\n\n",
              path, nvert, nface);
    return 0;
  }

  auto surf = std::make_unique<tcosu>();
  surf->name = path;
  surf->path = path;
  surf->scale = effectiveScale;
  surf->orient = orient;
  surf->nvert = static_cast<int>(nvert);
  surf->nface = static_cast<int>(nface);
  surf->vert.resize(static_cast<std::size_t>(nvert));
  surf->face.resize(static_cast<std::size_t>(nface));

  // second pass: read vertices and fan triangles, runs of lines side by side; the first failure
  // in the file is the first of the first task that fails
  const std::size_t tasks = std::min(runs.size(), maxTasks);
  std::vector<Failure> failures(tasks);
  std::vector<long> readVerts(tasks), readFaces(tasks);
  auto readTask = [&](std::size_t t) {
    const std::size_t first = t * runs.size() / tasks, last = (t + 1) * runs.size() / tasks;
    const std::size_t end = last < runs.size() ? runs[last].at : text.size();
    failures[t] = readRun(text, runs[first], end, effectiveScale, orient, surf.get(), &readVerts[t],
                          &readFaces[t]);
  };
  {
    std::vector<std::future<void>> started;
    for (std::size_t t = 1; t < tasks; ++t) started.push_back(std::async(readTask, t));
    readTask(0);
    for (std::future<void>& task : started) task.get();
  }
  Failure failure;
  long verts = 0, faces = 0;
  for (std::size_t t = 0; t < tasks && failure.kind == Failure::none; ++t) {
    failure = failures[t];
    verts += readVerts[t];
    faces += readFaces[t];
  }
  pcm_print(2, "   ");
  const int dotEvery = lineCount >= 9 ? (lineCount + 1) / 10 : 0;
  const int lastLine = failure.kind == Failure::none ? lineCount : failure.lineNo;
  for (int dot = dotEvery; dotEvery > 0 && dot <= lastLine; dot += dotEvery) pcm_print(2, ".");
  switch (failure.kind) {
    case Failure::unreadable: readFailure(5, path, failure.lineNo, failure.line); return 0;
    case Failure::vertexId:
      pcm_print(6,
                "\n** FATAL ERROR in loading contact surface %s:\n   Vertex ID %s out of "
                "range 1..%ld in line %d.\n\n",
                path, printable(failure.token).c_str(), nvert, failure.lineNo);
      return 0;
    case Failure::count:
    case Failure::none: break;
  }
  pcm_print(2, "\n");
  if (failure.kind == Failure::count || verts != nvert || faces != nface) {
    pcm_print(6, "\n** FATAL ERROR in loading contact surface:\n   Cannot open file %s.\n\n", path);
    return 0;
  }

  // a mesh equal to an older surface's is that surface
  for (int k = 0; k < root->nsurf(); ++k) {
    const tcosu& s = *root->surfs[k];
    if (s.nvert != surf->nvert || s.nface != surf->nface || s.face != surf->face) continue;
    bool same = true;
    for (int v = 0; v < s.nvert && same; ++v)
      for (int c = 0; c < 3; ++c)
        if (!(std::fabs(s.vert[v][c] - surf->vert[v][c]) < 1e-16)) same = false;
    if (!same) continue;
    pcm_print(2, "   - Duplicate PCM contact surfaces %s and %s detected.\n", s.name.c_str(), path);
    return -(k + 1);
  }
  root->surfs.push_back(std::move(surf));
  pcm_print(2, " * Done, surface ID = %d.\n", root->nsurf());
  return root->nsurf();
}
