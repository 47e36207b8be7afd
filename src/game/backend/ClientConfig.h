#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace game {

// A fault in the client configuration: names the file (or variable) and the element.
class ClientConfigError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Where the backend client sends its requests and how it signs them, read from
// config/client.json under the content root:
//
//   "baseUrl"           primary base URL, ending in "/" (required)
//   "secondaryBaseUrl"  base URL tried after a local failure on the primary (optional)
//   "secondaryPort"     port of the secondary URL when it is derived from the primary (8402)
//   "bossId"            identifier sent with every request ("84933")
//   "appVersion"        the application's version text, "1.2.3" (required)
//   "signKeyFile"       file holding the 32-hex-digit signing key, relative to the config file
//   "applicationUrl", "facebookUrl", "facebookShareUrl", "cdnUrl"  links for scripts (optional)
//
// The environment variables STACKWORKS_SERVICE_URL, STACKWORKS_SERVICE_URL2 and
// STACKWORKS_SIGN_KEY override the primary URL, the secondary URL and the key. When the primary
// is overridden, the file's "secondaryBaseUrl" no longer applies (it belongs with the file's
// primary): the secondary is then STACKWORKS_SERVICE_URL2, or the new primary with the
// secondary port.
class ClientConfig {
 public:
  static constexpr const char* kServiceUrlEnv = "STACKWORKS_SERVICE_URL";
  static constexpr const char* kServiceUrl2Env = "STACKWORKS_SERVICE_URL2";
  static constexpr const char* kSignKeyEnv = "STACKWORKS_SIGN_KEY";
  static constexpr int kDefaultSecondaryPort = 8402;
  static constexpr const char* kDefaultBossId = "84933";

  // Reads one environment variable; the process environment unless a caller gives its own.
  using Environment = std::function<std::optional<std::string>(const char* name)>;
  static std::optional<std::string> ProcessEnvironment(const char* name);

  // Paths::ContentRoot()/config/client.json.
  static std::filesystem::path DefaultPath();
  // Throw ClientConfigError.
  static ClientConfig Load(const std::filesystem::path& file,
                           const Environment& env = ProcessEnvironment);
  static ClientConfig LoadDefault(const Environment& env = ProcessEnvironment);
  // From an already parsed document; `file` names it in messages and anchors "signKeyFile".
  static ClientConfig FromJson(const nlohmann::json& doc, const std::filesystem::path& file,
                               const Environment& env = ProcessEnvironment);

  // 32 lowercase hexadecimal characters.
  static bool IsValidSignKey(std::string_view key);

  const std::string& BaseUrl() const { return m_baseUrl; }
  const std::string& SecondaryBaseUrl() const { return m_secondaryBaseUrl; }
  const std::string& BossId() const { return m_bossId; }
  const std::string& AppVersionText() const { return m_appVersionText; }
  // The numeric app version derived from the version text (see ZebSDKMgr::ParseAppVersion).
  int AppVersion() const { return m_appVersion; }
  const std::string& SignKey() const { return m_signKey; }
  // Where the key came from, for log lines: "file <path>" or the variable's name; never the key.
  const std::string& SignKeySource() const { return m_signKeySource; }
  const std::string& ApplicationUrl() const { return m_applicationUrl; }
  const std::string& FacebookUrl() const { return m_facebookUrl; }
  const std::string& FacebookShareUrl() const { return m_facebookShareUrl; }
  const std::string& CdnUrl() const { return m_cdnUrl; }
  const std::filesystem::path& File() const { return m_file; }

 private:
  void ReadUrls(const nlohmann::json& doc, const Environment& env);
  void ReadIdentity(const nlohmann::json& doc);
  void ReadSignKey(const nlohmann::json& doc, const Environment& env);
  void ReadLinks(const nlohmann::json& doc);
  std::string OptionalString(const nlohmann::json& doc, const char* key,
                             const std::string& fallback) const;
  [[noreturn]] void Fail(std::string_view what) const;

  std::filesystem::path m_file;
  std::string m_baseUrl;
  std::string m_secondaryBaseUrl;
  std::string m_bossId = kDefaultBossId;
  std::string m_appVersionText;
  int m_appVersion = 0;
  std::string m_signKey;
  std::string m_signKeySource;
  std::string m_applicationUrl;
  std::string m_facebookUrl;
  std::string m_facebookShareUrl;
  std::string m_cdnUrl;
};

}  // namespace game
