#pragma once

#include <optional>
#include <string>

#include "engine/host/AnalyticsProperties.h"

namespace engine {

// The analytics SDK the game reports to: who the player is, events with typed properties,
// user-profile updates and super properties (attached to every event). Events are held until
// Flush() hands them on.
class AnalyticsSdk {
 public:
  virtual ~AnalyticsSdk() = default;

  virtual void Identify(const std::string& distinctId) = 0;
  virtual void Login(const std::string& loginId) = 0;
  virtual void Track(const std::string& eventName, const AnalyticsProperties& properties) = 0;
  virtual void ProfileSet(const AnalyticsProperties& properties) = 0;
  // Sets only the profile properties that have no value yet.
  virtual void ProfileSetOnce(const AnalyticsProperties& properties) = 0;
  // None while no super property is registered.
  virtual std::optional<AnalyticsProperties> GetSuperProperties() const = 0;
  // Whether any super property is registered (without copying them).
  virtual bool HasSuperProperties() const { return GetSuperProperties().has_value(); }
  // Adds to (or replaces within) the super properties.
  virtual void RegisterSuperProperties(const AnalyticsProperties& properties) = 0;
  virtual void Flush() = 0;
};

}  // namespace engine
