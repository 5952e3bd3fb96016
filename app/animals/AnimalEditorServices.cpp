/*
 * Keeps one set of services for the whole process in a function-local static, made on first use;
 * setting replaces the whole set.
 */
#include "animals/AnimalEditorServices.h"

namespace {

AnimalEditorServices& Installed() {
  static AnimalEditorServices services;
  return services;
}

}  // namespace

const AnimalEditorServices& GetAnimalEditorServices() { return Installed(); }

void SetAnimalEditorServices(AnimalEditorServices services) { Installed() = std::move(services); }

QString AnimalFarmName() {
  const auto& farmName = GetAnimalEditorServices().farmName;
  return farmName ? farmName() : QString();
}
