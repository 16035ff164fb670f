#include "LumivoCredits.h"

#include "ZazAboutDialog.h"

void LV_AddScriptEngineCredits() {
  // libnode carries V8; the shell links it through the form-script layer.
  VexoAddCreditsEntry(
      QStringLiteral("V8"),
      QStringLiteral("<p>Copyright 2006-2011, the V8 project authors. All rights reserved.</p>"
                     "<p>Used under the 3-clause BSD licence, as shipped in Node.js "
                     "(Copyright Node.js contributors; MIT License).</p>"));
}
