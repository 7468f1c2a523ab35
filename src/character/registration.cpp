/*
 * Registers CharacterController by name, then has its Bind declare the fields and methods.
 */
#include "character/registration.h"

#include "character/character_controller.h"

namespace suntan::game {

void RegisterCharacterTypes(TypeRegistry& registry) {
  auto character = registry.Component<CharacterController>("CharacterController");
  CharacterController::Bind(character);
}

}  // namespace suntan::game
