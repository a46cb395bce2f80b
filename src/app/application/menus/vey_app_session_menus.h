// The application's menu bar: the session menus (app/menus) over the
// application object, made through the factory table's menu-set entry.
#pragma once

struct Vey_appFactories;

// Fills the menu-set entry with the session menus over the application.
void installSessionMenus(Vey_appFactories& factories);
