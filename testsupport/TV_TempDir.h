/*
 * Gives a test its own directory: the constructor creates it and keeps its name in path, write and
 * read move whole files in binary mode, and the destructor deletes the tree recursively. An empty
 * path means that creation failed, and the destructor then removes nothing.
 */
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// A fresh folder under $TMPDIR (or /tmp) for one test, removed with its files afterwards.
namespace tvtest {

class TempDir {
 public:
  TempDir() {
    const char* tmp = std::getenv("TMPDIR");
    // mkdtemp replaces the six X in place, so the pattern must be a writable string; an empty
    // TMPDIR counts as unset.
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/talvero_test_XXXXXX";
    if (mkdtemp(&pattern[0])) path = pattern;
  }
  ~TempDir() {
    if (!path.empty()) removeTree(path);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::string file(const std::string& name) const { return path + "/" + name; }

  // Writes the bytes as they are (no line-end translation).
  std::string write(const std::string& name, const std::string& content) const {
    std::string p = file(name);
    if (std::FILE* f = std::fopen(p.c_str(), "wb")) {
      std::fwrite(content.data(), 1, content.size(), f);
      std::fclose(f);
    }
    return p;
  }

  static std::string read(const std::string& p) {
    std::string content;
    if (std::FILE* f = std::fopen(p.c_str(), "rb")) {
      int c;
      while ((c = std::fgetc(f)) != EOF) content.push_back(static_cast<char>(c));
      std::fclose(f);
    }
    return content;
  }

  std::string path;

 private:
  static void removeTree(const std::string& p) {
    struct stat status;
    // lstat does not follow symbolic links, so a link to a directory is itself unlinked and its
    // target keeps its contents.
    if (lstat(p.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
      if (DIR* dir = opendir(p.c_str())) {
        while (dirent* entry = readdir(dir)) {
          std::string name = entry->d_name;
          if (name != "." && name != "..") removeTree(name.insert(0, p + '/'));
        }
        closedir(dir);
      }
      // rmdir works only on an empty directory, hence the recursion first.
      rmdir(p.c_str());
    } else {
      unlink(p.c_str());
    }
  }
};

}  // namespace tvtest
