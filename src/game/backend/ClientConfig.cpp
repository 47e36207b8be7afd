/*
 * Builds the backend client's settings from a JSON document, with environment variables taking
 * precedence for the URLs and the signing key. Load parses the file and hands it to FromJson,
 * which runs the readers in turn on one object. The first fault throws ClientConfigError, so a
 * caller receives either a fully read configuration or none.
 */
#include "game/backend/ClientConfig.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/core/Paths.h"
#include "game/backend/ServiceUrl.h"
#include "game/backend/ZebSDKMgr.h"

namespace game {
namespace {

// Text of nothing but whitespace gives an empty string; past that test a last non-blank character
// must exist, so the length cannot go wrong.
std::string Trim(const std::string& text) {
  const char* ws = " \t\r\n";
  const size_t first = text.find_first_not_of(ws);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(ws) - first + 1);
}

// A variable set to empty text counts as unset, and so does a null `env`, so both fall back to the
// file.
std::optional<std::string> NonEmpty(const ClientConfig::Environment& env, const char* name) {
  if (!env) return std::nullopt;
  std::optional<std::string> value = env(name);
  if (value && value->empty()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<std::string> ClientConfig::ProcessEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  // Copied at once, because later changes to the environment may invalidate the pointer from
  // getenv.
  return std::string(value);
}

std::filesystem::path ClientConfig::DefaultPath() {
  return engine::Paths::ContentRoot() / "config" / "client.json";
}

// Uppercase digits are refused, not converted.
bool ClientConfig::IsValidSignKey(std::string_view key) {
  if (key.size() != 32) return false;
  for (char c : key) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

ClientConfig ClientConfig::LoadDefault(const Environment& env) {
  return Load(DefaultPath(), env);
}

ClientConfig ClientConfig::Load(const std::filesystem::path& file, const Environment& env) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw ClientConfigError("cannot open the client configuration file " + file.string());
  std::stringstream text;
  text << in.rdbuf();
  // With exceptions turned off, a syntax error comes back as a discarded value, which lets the
  // message name the file.
  nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, false);
  if (doc.is_discarded()) {
    throw ClientConfigError("client configuration file " + file.string() + " is not valid JSON");
  }
  return FromJson(doc, file, env);
}

ClientConfig ClientConfig::FromJson(const nlohmann::json& doc, const std::filesystem::path& file,
                                    const Environment& env) {
  ClientConfig config;
  // Set before the first check: Fail prints this path, and ReadSignKey resolves a relative key
  // file against it.
  config.m_file = file;
  // The readers look members up by key, so anything but an object has to stop here.
  if (!doc.is_object()) config.Fail("the document is not a JSON object");
  config.ReadUrls(doc, env);
  config.ReadIdentity(doc);
  config.ReadSignKey(doc, env);
  config.ReadLinks(doc);
  return config;
}

// The primary URL comes first because the secondary may be derived from it.
void ClientConfig::ReadUrls(const nlohmann::json& doc, const Environment& env) {
  std::string error;
  const std::optional<std::string> envUrl = NonEmpty(env, kServiceUrlEnv);
  if (envUrl) {
    if (!ServiceUrl::IsValidBase(*envUrl, error)) {
      // Thrown directly, since Fail would blame the configuration file for a fault in the
      // variable.
      throw ClientConfigError(std::string("environment variable ") + kServiceUrlEnv + " (\"" +
                              *envUrl + "\"): " + error);
    }
    m_baseUrl = *envUrl;
  } else {
    if (!doc.contains("baseUrl") || !doc["baseUrl"].is_string()) {
      Fail(std::string("\"baseUrl\" is missing or not a string (or set ") + kServiceUrlEnv + ")");
    }
    m_baseUrl = doc["baseUrl"].get<std::string>();
    if (!ServiceUrl::IsValidBase(m_baseUrl, error)) Fail("\"baseUrl\": " + error);
  }

  // A bad port is reported even when an explicit secondary URL leaves it unused.
  int port = kDefaultSecondaryPort;
  if (doc.contains("secondaryPort")) {
    const nlohmann::json& value = doc["secondaryPort"];
    // Compared as long long before narrowing: 4294967297 would typically become 1 as an int and
    // pass the range test.
    if (!value.is_number_integer() || value.get<long long>() < 1 ||
        value.get<long long>() > 65535) {
      Fail("\"secondaryPort\" is not a port number from 1 to 65535");
    }
    port = value.get<int>();
  }

  if (const std::optional<std::string> envUrl2 = NonEmpty(env, kServiceUrl2Env)) {
    if (!ServiceUrl::IsValidBase(*envUrl2, error)) {
      throw ClientConfigError(std::string("environment variable ") + kServiceUrl2Env + " (\"" +
                              *envUrl2 + "\"): " + error);
    }
    m_secondaryBaseUrl = *envUrl2;
  } else if (!envUrl && doc.contains("secondaryBaseUrl")) {
    if (!doc["secondaryBaseUrl"].is_string()) Fail("\"secondaryBaseUrl\" is not a string");
    m_secondaryBaseUrl = doc["secondaryBaseUrl"].get<std::string>();
    if (!ServiceUrl::IsValidBase(m_secondaryBaseUrl, error)) Fail("\"secondaryBaseUrl\": " + error);
  } else {
    m_secondaryBaseUrl = ServiceUrl::WithPort(m_baseUrl, port);
  }
}

void ClientConfig::ReadIdentity(const nlohmann::json& doc) {
  // A missing id takes the default, but one given as empty text is an error.
  m_bossId = OptionalString(doc, "bossId", kDefaultBossId);
  if (m_bossId.empty()) Fail("\"bossId\" is empty");
  if (!doc.contains("appVersion") || !doc["appVersion"].is_string()) {
    Fail("\"appVersion\" is missing or not a string such as \"1.2.3\"");
  }
  m_appVersionText = doc["appVersion"].get<std::string>();
  try {
    m_appVersion = ZebSDKMgr::ParseAppVersion(m_appVersionText);
  } catch (const std::invalid_argument& e) {
    Fail(std::string("\"appVersion\": ") + e.what());
  }
}

void ClientConfig::ReadSignKey(const nlohmann::json& doc, const Environment& env) {
  // A key from the environment ends the read here, so "signKeyFile" may then be absent or name an
  // unreadable file.
  if (const std::optional<std::string> envKey = NonEmpty(env, kSignKeyEnv)) {
    if (!IsValidSignKey(*envKey)) {
      throw ClientConfigError(std::string("environment variable ") + kSignKeyEnv +
                              " must hold 32 lowercase hexadecimal characters");
    }
    m_signKey = *envKey;
    m_signKeySource = kSignKeyEnv;
    return;
  }
  if (!doc.contains("signKeyFile") || !doc["signKeyFile"].is_string()) {
    Fail(std::string("\"signKeyFile\" is missing or not a string (or set ") + kSignKeyEnv + ")");
  }
  std::filesystem::path keyFile = doc["signKeyFile"].get<std::string>();
  // Anchored to the configuration file's directory, not the working directory: "key.txt" in
  // config/client.json means config/key.txt.
  if (keyFile.is_relative()) keyFile = m_file.parent_path() / keyFile;
  std::ifstream in(keyFile, std::ios::binary);
  if (!in) Fail("cannot read the sign key file " + keyFile.string() + " named by \"signKeyFile\"");
  std::stringstream text;
  text << in.rdbuf();
  // Lets the file end in a newline: 32 digits plus "\n" are 33 bytes, and IsValidSignKey requires
  // exactly 32.
  std::string key = Trim(text.str());
  if (!IsValidSignKey(key)) {
    // The file's content is not quoted: it may be a real key with one wrong character.
    throw ClientConfigError("sign key file " + keyFile.string() +
                            " must hold 32 lowercase hexadecimal characters");
  }
  m_signKey = std::move(key);
  m_signKeySource = "file " + keyFile.string();
}

// An absent link becomes an empty string; for one that is present only the JSON type is checked.
void ClientConfig::ReadLinks(const nlohmann::json& doc) {
  m_applicationUrl = OptionalString(doc, "applicationUrl", "");
  m_facebookUrl = OptionalString(doc, "facebookUrl", "");
  m_facebookShareUrl = OptionalString(doc, "facebookShareUrl", "");
  m_cdnUrl = OptionalString(doc, "cdnUrl", "");
}

// The fallback covers a missing key only; a JSON null is present without being a string, so it
// fails.
std::string ClientConfig::OptionalString(const nlohmann::json& doc, const char* key,
                                         const std::string& fallback) const {
  if (!doc.contains(key)) return fallback;
  if (!doc[key].is_string()) Fail(std::string("\"") + key + "\" is not a string");
  return doc[key].get<std::string>();
}

// Never returns, which is why callers can use a value right after their check without an else
// branch.
void ClientConfig::Fail(std::string_view what) const {
  throw ClientConfigError("client configuration file " + m_file.string() + ": " +
                          std::string(what));
}

}  // namespace game
