#pragma once

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace service {

// A configuration fault: names the file and the element that is wrong.
class ServiceConfigError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What the service takes from the client's configuration file (content/config/client.json):
// the signing key (from "signKeyFile", relative to the configuration file, or from the
// environment variable STACKWORKS_SIGN_KEY, which wins), the version-check answer
// ("versionCheck") and the redeem codes it honours ("redeemCodes": code -> reward text).
class ServiceConfig {
 public:
  static constexpr const char* kSignKeyEnv = "STACKWORKS_SIGN_KEY";

  // Reads and checks `file`; throws ServiceConfigError.
  static ServiceConfig Load(const std::filesystem::path& file);
  // The same from an already parsed document; `file` names it in messages and anchors the key
  // file's relative path.
  static ServiceConfig FromJson(const nlohmann::json& doc, const std::filesystem::path& file);

  // The content root's config/client.json when it exists, else the first content/config/
  // client.json found walking up from the executable's directory, else the content root's path
  // (so that the error names where it was looked for).
  static std::filesystem::path DefaultPath();

  // 32 lowercase hexadecimal characters.
  static bool IsValidSignKey(std::string_view key);

  const std::string& SignKey() const { return m_signKey; }
  // Where the key came from, for log lines ("file ..." or the variable's name); never the key.
  const std::string& SignKeySource() const { return m_signKeySource; }
  const std::string& BossId() const { return m_bossId; }
  // The `data` object of the version-check answer.
  const nlohmann::json& VersionCheckData() const { return m_versionCheck; }
  // Redeem code -> reward text.
  const std::map<std::string, std::string>& RedeemCodes() const { return m_redeemCodes; }
  const std::filesystem::path& File() const { return m_file; }

 private:
  void ReadSignKey(const nlohmann::json& doc);
  void ReadVersionCheck(const nlohmann::json& doc);
  void ReadRedeemCodes(const nlohmann::json& doc);
  [[noreturn]] void Fail(std::string_view what) const;

  std::filesystem::path m_file;
  std::string m_signKey;
  std::string m_signKeySource;
  std::string m_bossId;
  nlohmann::json m_versionCheck = nlohmann::json::object();
  std::map<std::string, std::string> m_redeemCodes;
};

}  // namespace service
