#pragma once

namespace Glimmerwick {

class FormRegistry;

// Makes all thirteen forms known to the registry.
void registerForms(FormRegistry& forms);

} // namespace Glimmerwick
