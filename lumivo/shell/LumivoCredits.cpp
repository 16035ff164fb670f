#include "LumivoCredits.h"

#include <link.h>

#include <cstring>

#include <QFile>

#include "ZazAboutDialog.h"

static void InitLibnodeLicence() { Q_INIT_RESOURCE(credits_libnode); }
static void InitWebEngineLicence() { Q_INIT_RESOURCE(credits_webengine); }

namespace {

// Whether this process has libnode (and with it V8) loaded: whether a
// program links it depends on the build (the sanitizer builds record every
// library on the link line), so the credits ask the loader, as ldd would.
int FindNode(struct dl_phdr_info* info, size_t, void* found) {
  const char* name = info->dlpi_name ? strrchr(info->dlpi_name, '/') : nullptr;
  if (name && strncmp(name + 1, "libnode.so", 10) == 0) *static_cast<bool*>(found) = true;
  return 0;
}

}  // namespace

void LV_AddScriptEngineCredits() {
  static bool added = false;
  bool loaded = false;
  dl_iterate_phdr(FindNode, &loaded);
  if (added || !loaded) return;
  added = true;
  // libnode carries V8; the shell links it through the form-script layer.
  VexoAddCreditsEntry(QStringLiteral("V8"), LV_ScriptEngineCreditsHtml());
}

QString LV_ScriptEngineCreditsHtml() {
  InitLibnodeLicence();
  QFile licence(QStringLiteral(":/credits/libnode-licence.html"));
  // The build stops without the copyright file, so the resource is there.
  const bool opened = licence.open(QIODevice::ReadOnly);
  return QStringLiteral(
             "<p>Copyright 2006-2011, the V8 project authors. All rights reserved.</p>"
             "<p>Used under the 3-clause BSD licence, as shipped in Node.js "
             "(Copyright Node.js contributors; MIT License).</p>") +
         (opened ? QString::fromUtf8(licence.readAll()) : QString());
}

void LV_AddWebEngineCredits() {
  VexoAddCreditsEntry(QStringLiteral("Qt WebEngine"), LV_WebEngineCreditsHtml());
}

QString LV_WebEngineCreditsHtml() {
  InitWebEngineLicence();
  QFile licence(QStringLiteral(":/credits/webengine-licence.html"));
  // The build stops without the copyright file, so the resource is there.
  const bool opened = licence.open(QIODevice::ReadOnly);
  return QStringLiteral(
             "<p>Qt WebEngine is Copyright (C) The Qt Company Ltd. and other contributors; "
             "used under the terms of the GNU Lesser General Public License version 3.</p>"
             "<p>It carries Chromium, Copyright The Chromium Authors, used under a BSD-style "
             "licence, with the third-party components it includes under their own "
             "licences, all listed below.</p>") +
         (opened ? QString::fromUtf8(licence.readAll()) : QString());
}
