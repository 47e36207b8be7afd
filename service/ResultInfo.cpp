#include "service/ResultInfo.h"

namespace service {

ResultInfo ResultInfo::Ok(nlohmann::json data, int code, std::string msg) {
  ResultInfo r;
  r.code = code;
  r.msg = std::move(msg);
  r.data = std::move(data);
  return r;
}

ResultInfo ResultInfo::Fail(int code, std::string msg, int httpStatus) {
  ResultInfo r;
  r.code = code;
  r.msg = std::move(msg);
  r.httpStatus = httpStatus;
  return r;
}

std::string ResultInfo::ToJson() const {
  nlohmann::ordered_json out;
  out["code"] = code;
  out["msg"] = msg;
  if (data) out["data"] = *data;
  // Replace invalid UTF-8 coming back from stored input rather than failing the answer.
  return out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace service
