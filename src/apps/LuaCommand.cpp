/*
 * Adds the `lua` command with its two directions, encode to a file and decode to standard output.
 * Parsing fills one shared LuaArgs, then the callback of the chosen subcommand runs Encode or
 * Decode and stores the exit status in CommandResult. Both load the settings first, then read the
 * whole input; each failure prints one line on stderr and gives status 1.
 */
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "apps/Commands.h"
#include "game/lua/LuaAsset.h"

namespace apps {
namespace {

struct LuaArgs {
  std::string input;
  std::string output;
  std::string settings;
};

// Reads in binary mode, so the bytes arrive unchanged. An empty file counts as read and gives an
// empty string; false means that the file could not be opened.
bool ReadFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream text;
  text << in.rdbuf();
  out = text.str();
  return true;
}

// The settings named on the command line: their key is the one scripts are encoded under.
std::optional<game::LuaAsset::Settings> Settings(const LuaArgs& args) {
  std::string error;
  std::optional<game::LuaAsset::Settings> settings =
      game::LuaAsset::LoadSettings(args.settings, &error);
  if (!settings) std::cerr << "stackworks lua: " << error << "\n";
  return settings;
}

int Encode(const LuaArgs& args) {
  const std::optional<game::LuaAsset::Settings> settings = Settings(args);
  if (!settings) return 1;
  std::string plain;
  if (!ReadFile(args.input, plain)) {
    std::cerr << "stackworks lua encode: cannot read " << args.input << "\n";
    return 1;
  }
  const std::string encoded = game::LuaAsset::Encode(plain, settings->LuaDecodeKey);
  // The input is already in memory when the output is truncated, so both may name the same file.
  std::ofstream out(args.output, std::ios::binary | std::ios::trunc);
  out.write(encoded.data(), static_cast<std::streamsize>(encoded.size()));
  // One test covers opening, writing and flushing, since a stream that failed earlier stays
  // failed.
  if (!out.flush()) {
    std::cerr << "stackworks lua encode: cannot write " << args.output << "\n";
    return 1;
  }
  return 0;
}

int Decode(const LuaArgs& args) {
  const std::optional<game::LuaAsset::Settings> settings = Settings(args);
  if (!settings) return 1;
  std::string bytes;
  if (!ReadFile(args.input, bytes)) {
    std::cerr << "stackworks lua decode: cannot read " << args.input << "\n";
    return 1;
  }
  const game::LuaAsset asset(args.input, bytes, *settings);
  std::string error;
  const std::optional<std::string> plain = asset.GetDecodeBytes(&error);
  if (!plain) {
    std::cerr << "stackworks lua decode: " << error << "\n";
    return 1;
  }
  // No newline is added, so redirected output holds just the decoded bytes.
  std::cout << *plain;
  return 0;
}

}  // namespace

// `stackworks lua encode|decode`: scripts to the encoded form the game ships (XXTEA under the
// content build's key) and back.
void AddLuaCommand(CLI::App& app) {
  // The callbacks run during parsing, after this function has returned. Their shared copies keep
  // alive the struct that the options write into.
  auto args = std::make_shared<LuaArgs>();
  CLI::App* lua = app.add_subcommand("lua", "Script tools");
  lua->require_subcommand(1);

  CLI::App* encode = lua->add_subcommand("encode", "Encode a script under the configured key");
  encode->add_option("input", args->input, "the plain script")->required();
  encode->add_option("-o,--output", args->output, "the encoded script to write")->required();
  encode->add_option("--settings", args->settings, "the script settings (config/lua.json)")
      ->required();
  encode->callback([args] { CommandResult() = Encode(*args); });

  CLI::App* decode = lua->add_subcommand("decode", "Print an encoded script in plain text");
  decode->add_option("input", args->input, "the encoded script")->required();
  decode->add_option("--settings", args->settings, "the script settings (config/lua.json)")
      ->required();
  decode->callback([args] { CommandResult() = Decode(*args); });
}

}  // namespace apps
