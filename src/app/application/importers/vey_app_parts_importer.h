// The application's parts importer: the job service of :importParts and
// :importQuotas requests over the application object, whose translations
// name the columns, whose collections count the rows an import overwrites,
// whose per-user settings keep the import options and whose icon cache
// receives the imported effects' icons. A job kept after the application
// is gone ends in an error rather than reaching it.
#pragma once

struct Vey_appFactories;

// Fills the factory table's parts importer entry.
void installAppPartsImporter(Vey_appFactories& factories);
