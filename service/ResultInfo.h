#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace service {

// The answer envelope: {"code": int, "msg": text, "data": object}. Failures carry no data.
struct ResultInfo {
  // Codes below 0 are failures.
  enum Code : int {
    kOk = 0,
    kAlreadyDone = 1,  // accepted, nothing changed (already registered, etc.)
    kBadSign = -1,
    kUnknownRequest = -2,
    kBadField = -3,
    kNotFound = -4,
    kRefused = -5,
    kWrongUser = -6,  // the UserId is not one the request's UID can send
    kInternal = -9,
  };

  int code = kOk;
  std::string msg = "ok";
  std::optional<nlohmann::json> data;
  int httpStatus = 200;

  static ResultInfo Ok(nlohmann::json data, int code = kOk, std::string msg = "ok");
  static ResultInfo Fail(int code, std::string msg, int httpStatus = 200);

  std::string ToJson() const;
};

}  // namespace service
