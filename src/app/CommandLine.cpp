/*
 * Turns the argument list into a CommandLine, or into one line of error text. A single
 * left-to-right pass fills the fields, with a shared helper taking each flag's value and two
 * strict number parsers checking it; the first bad argument ends the pass. Flags that depend on
 * one another are compared only after the loop, so their order on the command line doesn't matter.
 * Defaults for absent options are mostly left to the caller, which sees an empty optional.
 */
#include "app/CommandLine.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace {

// Accepts s only if the number uses up the whole string, so "5s" fails because ptr stops at the s,
// and an empty string fails with an error code. from_chars also reads "inf" and "nan", which
// isfinite turns down; without it they could slip past the callers' "< 0" tests. It ignores the
// locale, so the decimal separator is always a point.
bool ParseDouble(const std::string& s, double& out) {
  const char* end = s.data() + s.size();
  auto [ptr, ec] = std::from_chars(s.data(), end, out);
  return ec == std::errc() && ptr == end && std::isfinite(out);
}

// Reads any unsigned 32-bit value, not just seeds: --missions and --quality use it too and add
// their own limits. A minus sign doesn't parse for an unsigned type, and 4294967296 comes back as
// out of range instead of wrapping to 0.
bool ParseSeed(const std::string& s, std::uint32_t& out) {
  const char* end = s.data() + s.size();
  auto [ptr, ec] = std::from_chars(s.data(), end, out);
  return ec == std::errc() && ptr == end;
}

}  // namespace

// The limits and defaults in this text are typed by hand. A change to a range in Parse, or to the
// runner's default mission count or screenshot time, has to be repeated here.
const char* CommandLine::Usage() {
  return "usage: citybus [--headless] [--seconds S] [--scene NAME] [--seed N] [--data-dir DIR]\n"
         "                      [--promo-base URL] [--ads-ready] [--autoplay [--missions K] [--keyboard]]\n"
         "                      [--quality N]\n"
         "       citybus --screenshot FILE.png [--after S] [--scene NAME] [--press NAME]... [--seed N]\n"
         "                      [--data-dir DIR]\n"
         "       citybus prefs list | get KEY | set KEY int|float VALUE | reset  [--data-dir DIR]\n"
         "       citybus --help | --version\n"
         "\n"
         "  --headless      run without a window at a fixed frame time of 1/60 s\n"
         "  --seconds S     stop after S seconds of game time (exit 0)\n"
         "  --scene NAME    the splash loads NAME instead of MainMenu\n"
         "  --seed N        seed of the game's random numbers (0 to 4294967295)\n"
         "  --data-dir DIR  folder of saved progress and caches\n"
         "                  (default $XDG_DATA_HOME/citybus, else ~/.local/share/citybus)\n"
         "  --promo-base URL  fetch the promotion descriptors from URL followed by cross-promo.json,\n"
         "                  native-ads.json and more-apps.json (headless runs reach only 127.0.0.1)\n"
         "  --ads-ready     the advert networks have an advert ready for every request\n"
         "  --autoplay      the game plays itself through the menus and K missions (default 15),\n"
         "                  then exits 0; a failed or stuck mission exits 1\n"
         "  --missions K    how many missions --autoplay completes\n"
         "  --keyboard      --autoplay drives as a person at a keyboard: each control only -1, 0 or 1,\n"
         "                  changed at most every 0.15 s, acting 0.25 s after it decides\n"
         "  --screenshot F  play in the window, write a PNG of it to F and exit 0\n"
         "  --after S       take the screenshot after S seconds of game time (default 3)\n"
         "  --quality N     start at graphics quality level N, 0 (fastest) to 5 (best)\n"
         "  --press NAME    with --screenshot: press the button NAME once it is on screen (one\n"
         "                  second after the one before); may be given more than once\n"
         "  --help          print this text and exit 0\n"
         "  --version       print the game's version and exit 0\n";
}

// The pieces join into one literal at compile time, so CITYBUS_VERSION must expand to a quoted
// string.
const char* CommandLine::VersionLine() { return "citybus " CITYBUS_VERSION "\n"; }

// A flag given twice keeps its last value, except --press, which collects them. `error` is written
// only on the paths that return nullopt.
std::optional<CommandLine> CommandLine::Parse(const std::vector<std::string>& args, std::string& error) {
  CommandLine cl;
  // Moves the loop's own index onto the value, so the loop doesn't read it again as a flag. The
  // value is taken whatever it looks like: in "--seconds -5" the "-5" gets as far as the range
  // check, which then names it in the error. The pointer refers into args.
  auto needValue = [&](size_t& i, const std::string& flag) -> const std::string* {
    if (i + 1 >= args.size()) {
      error = "citybus: " + flag + " needs a value";
      return nullptr;
    }
    return &args[++i];
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Once `prefs` has been seen, words such as --help or --seed are no longer flags here; they
    // are passed on in order as prefs arguments.
    if (cl.mode == Mode::Prefs) {
      if (a == "--data-dir") {
        const std::string* v = needValue(i, a);
        if (!v) return std::nullopt;
        cl.dataDir = *v;
      } else {
        cl.prefsArgs.push_back(a);
      }
      continue;
    }
    // `prefs` may follow a --data-dir given first.
    if (a == "prefs" && (i == 0 || (i == 2 && args[0] == "--data-dir"))) {
      // In "--data-dir D prefs list" the flag and its folder fill places 0 and 1, which puts
      // `prefs` at 2. After any other flag the word ends up as an unknown argument.
      cl.mode = Mode::Prefs;
    } else if (a == "--help" || a == "-h") {
      // Parsing goes on after this, so a later mistake is still an error, and a later --version
      // replaces the mode.
      cl.mode = Mode::Help;
    } else if (a == "--version") {
      cl.mode = Mode::Version;
    } else if (a == "--headless") {
      cl.headless = true;
    } else if (a == "--seconds") {
      const std::string* v = needValue(i, a);
      if (!v) return std::nullopt;
      double s = 0;
      if (!ParseDouble(*v, s) || s < 0) {
        error = "citybus: --seconds needs a number of seconds >= 0, not '" + *v + "'";
        return std::nullopt;
      }
      cl.seconds = s;
    } else if (a == "--scene") {
      const std::string* v = needValue(i, a);
      if (!v) return std::nullopt;
      // The name isn't checked here.
      cl.scene = *v;
    } else if (a == "--seed") {
      const std::string* v = needValue(i, a);
      if (!v) return std::nullopt;
      std::uint32_t seed = 0;
      if (!ParseSeed(*v, seed)) {
        error = "citybus: --seed needs a whole number from 0 to 4294967295, not '" + *v + "'";
        return std::nullopt;
      }
      cl.seed = seed;
    } else if (a == "--data-dir") {
      const std::string* v = needValue(i, a);
      if (!v) return std::nullopt;
      if (v->empty()) {
        error = "citybus: --data-dir needs a folder";
        return std::nullopt;
      }
      cl.dataDir = *v;
    } else if (a == "--promo-base") {
      const std::string* v = needValue(i, a);
      if (!v) return std::nullopt;
      std::string start = v->substr(0, 8);  // URL schemes are case-insensitive: HTTP:// is http://
      for (char& c : start) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (start.rfind("http://", 0) != 0 && start.rfind("https://", 0) != 0) {
        error = "citybus: --promo-base needs an http:// or https:// address, not '" + *v + "'";
        return std::nullopt;
      }
      cl.promoBase = *v;
    } else if (a == "--ads-ready") {
      cl.adsReady = true;
    } else if (a == "--autoplay") {
      cl.autoplay = true;
    } else if (a == "--keyboard") {
      cl.keyboard = true;
    } else if (a == "--missions") {
      const std::string* v = needValue(i, a);
      if (!v) return std::nullopt;
      std::uint32_t k = 0;
      // The upper limit also keeps the cast to int below from overflowing.
      if (!ParseSeed(*v, k) || k < 1 || k > 1000) {
        error = "citybus: --missions needs a whole number from 1 to 1000, not '" + *v + "'";
        return std::nullopt;
      }
      cl.missions = static_cast<int>(k);
    } else if (a == "--screenshot") {
      const std::string* v = needValue(i, a);
      if (!v) return std::nullopt;
      // Lowercasing the extension lets "shot.PNG" through. A bare ".png" counts as a name without
      // an extension and is refused.
      std::string ext = std::filesystem::path(*v).extension().string();
      for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (ext != ".png" || std::filesystem::path(*v).filename() == ".png") {
        error = "citybus: --screenshot needs a file name ending in .png, not '" + *v + "'";
        return std::nullopt;
      }
      cl.screenshot = *v;
    } else if (a == "--after") {
      const std::string* v = needValue(i, a);
      if (!v) return std::nullopt;
      double s = 0;
      if (!ParseDouble(*v, s) || s < 0) {
        error = "citybus: --after needs a number of seconds >= 0, not '" + *v + "'";
        return std::nullopt;
      }
      cl.screenshotAfter = s;
    } else if (a == "--quality") {
      const std::string* v = needValue(i, a);
      if (!v) return std::nullopt;
      std::uint32_t q = 0;
      if (!ParseSeed(*v, q) || q > 5) {
        error = "citybus: --quality needs a level from 0 to 5, not '" + *v + "'";
        return std::nullopt;
      }
      cl.quality = static_cast<int>(q);
    } else if (a == "--press") {
      const std::string* v = needValue(i, a);
      if (!v) return std::nullopt;
      if (v->empty()) {
        error = "citybus: --press needs the name of a button";
        return std::nullopt;
      }
      // Order and repeats are kept, since the runner works through the list one press at a time.
      cl.press.push_back(*v);
    } else {
      error = "citybus: unknown argument '" + a + "' (see citybus --help)";
      return std::nullopt;
    }
  }
  // Tests whether the option was given, not its value, so "--after 0" without --screenshot is
  // refused too.
  if (cl.screenshotAfter && !cl.screenshot) {
    error = "citybus: --after needs --screenshot FILE.png";
    return std::nullopt;
  }
  if (!cl.press.empty() && !cl.screenshot) {
    error = "citybus: --press needs --screenshot FILE.png";
    return std::nullopt;
  }
  if (cl.missions && !cl.autoplay) {
    error = "citybus: --missions needs --autoplay";
    return std::nullopt;
  }
  if (cl.keyboard && !cl.autoplay) {
    error = "citybus: --keyboard needs --autoplay";
    return std::nullopt;
  }
  if (cl.screenshot && cl.headless) {
    error = "citybus: --screenshot needs the window; leave out --headless";
    return std::nullopt;
  }
  return cl;
}
