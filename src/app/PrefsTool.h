// `citybus prefs`: lists, reads, sets and resets the saved keys from the command line.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

// `args` are the words after "prefs"; `dataDir` holds prefs.sqlite (created when missing).
//   list                      every key, sorted: KEY<TAB>int|float<TAB>VALUE
//   get KEY                   the value alone
//   set KEY int|float VALUE   stores it and prints the key's new line
//   reset                     removes every key, printing the line of each one removed
// Floats print in the shortest form that reads back as the same float.
// Returns 0 on success; 1 with one line on `err` for a failure at run time (a missing key, a
// folder or store that cannot be used); 2 with one line on `err` for a usage error.
int RunPrefsTool(const std::vector<std::string>& args, const std::filesystem::path& dataDir, std::ostream& out,
                 std::ostream& err);
