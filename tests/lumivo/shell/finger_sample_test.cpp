// The fingerprint view "fingerSample": its form, the thumbnail the page
// asks for, the empty device hooks, and both plug-in objects placed at the
// page's zoom.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include "FingerSample.h"
#include "FingerSampleActiveX.h"
#include "WebOfficeActiveX.h"
#include "framework/reader/rf_app.h"
#include "test_paths.h"
#include "zaz_stand_in.h"

namespace {

// The -1 defaults tell a callback that never ran from one that reported 0. visible gathers the
// calls in order, as name+ for shown and name- for hidden.
struct placement {
  QString name;
  int x = -1, y = -1, w = -1, h = -1;
  QStringList visible;
};

// ctx is the placement registered by callbacks_scope. Each call overwrites the one before, so a
// test reads the result right after the placing call.
void Place(void* ctx, const char* name, int x, int y, int w, int h) {
  placement* p = static_cast<placement*>(ctx);
  p->name = QString::fromUtf8(name);
  p->x = x;
  p->y = y;
  p->w = w;
  p->h = h;
}

void Show(void* ctx, const char* name, bool visible) {
  static_cast<placement*>(ctx)->visible << QString::fromUtf8(name) + (visible ? "+" : "-");
}

// The application's plug-in callbacks go to the test while it runs.
struct callbacks_scope {
  // p is handed over as a plain pointer, so the placement must be declared before the scope and
  // outlive it.
  explicit callbacks_scope(placement* p) {
    CRF_App::Get()->SetPluginGeometryFuncCallback(&Place, p);
    CRF_App::Get()->SetPluginVisibleFuncCallback(&Show, p);
  }
  ~callbacks_scope() {
    CRF_App::Get()->SetPluginGeometryFuncCallback(nullptr, nullptr);
    CRF_App::Get()->SetPluginVisibleFuncCallback(nullptr, nullptr);
    // The zoom belongs to the one application object; back at 1, it cannot shift placements in
    // later tests.
    CRF_App::Get()->m_fZoomFactor = 1.0f;
  }
};

}  // namespace

TEST(FingerSampleView, FormHasFiveUnsampledRows) {
  FingerSample window;
  EXPECT_EQ(window.objectName(), QStringLiteral("FingerSampleClass"));
  EXPECT_EQ(window.size(), QSize(649, 461));
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Fingerprint Sample"));
  struct row {
    const char* label;
    const char* state;
    int y;
  } rows[] = {{"label_2", "firstFingerLabel", 80},
              {"label_3", "secondFingerLabel", 130},
              {"label_4", "thirdFingerLabel", 180},
              {"label_5", "fourthFingerLabel", 230},
              {"label_6", "fifthFingerLabel", 280}};
  // The printed number runs one behind the object names: label_2 is Fingerprint 1 and label_6 is
  // Fingerprint 5.
  int n = 1;
  for (const row& r : rows) {
    QLabel* label = window.findChild<QLabel*>(r.label);
    QLabel* state = window.findChild<QLabel*>(r.state);
    ASSERT_TRUE(label && state) << r.label;
    EXPECT_EQ(label->text(), QStringLiteral("Fingerprint %1:").arg(n++));
    EXPECT_EQ(label->geometry(), QRect(20, r.y, 131, 31));
    EXPECT_EQ(label->alignment(), Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_EQ(state->text(), QStringLiteral("Unsampled"));
    EXPECT_EQ(state->geometry(), QRect(170, r.y, 101, 31));
  }
  // A device monitor's reports show in the status line and image area.
  window.ShowMessage(QStringLiteral("Press finger"));
  EXPECT_EQ(window.findChild<QLabel*>("outputLabel")->text(), QStringLiteral("Press finger"));
  QImage print(40, 60, QImage::Format_RGB32);
  print.fill(Qt::darkGray);
  window.ShowImage(print);
  QLabel* image = window.findChild<QLabel*>("imageLabel");
  EXPECT_TRUE(image->hasScaledContents());
  // The label keeps the picture at its own size and stretches it only when painting, so pixmap()
  // still gives 40 by 60.
  EXPECT_EQ(image->pixmap(Qt::ReturnByValue).size(), QSize(40, 60));

  // The fire callback runs only once set.
  QStringList fired;
  // No callback is set yet, so this call has nothing to run and must simply return.
  window.ExecFireFunc(QStringLiteral("early"), {});
  // A lambda without captures converts to a plain function pointer, so the list to fill travels
  // through the context argument.
  window.SetFireFunc(
      [](void* ctx, const QString& name, const QStringList& args) {
        *static_cast<QStringList*>(ctx) << name + ":" + args.join(',');
      },
      &fired);
  window.ExecFireFunc(QStringLiteral("sampled"), {"1", "2"});
  EXPECT_EQ(fired, QStringList{QStringLiteral("sampled:1,2")});
}

TEST(FingerSampleView, ThumbnailIsAPngOfTheView) {
  FingerSampleActiveX view(nullptr);
  view.resize(649, 461);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  FingerSample* window = view.GetFingerSample();
  ASSERT_TRUE(window);
  EXPECT_EQ(window->parentWidget(), &view);
  EXPECT_FALSE(window->isWindow()) << "embedded, not a window of its own";

  // The device hooks are empty: nothing comes back whatever the page gives.
  view.SetUID(QStringLiteral("u1"));
  view.SetFPParams(QStringLiteral("{\"fingers\":[1,2]}"));
  EXPECT_EQ(view.GetFPParams(), QString());
  view.Clear();

  QString base64;
  // Called by name, so this also fails if the method cannot be invoked through the meta-object or
  // returns something other than a QString.
  ASSERT_TRUE(QMetaObject::invokeMethod(&view, "GetThumbnail", Q_RETURN_ARG(QString, base64)));
  const QByteArray png = QByteArray::fromBase64(base64.toLatin1());
  ASSERT_TRUE(png.startsWith("\x89PNG\r\n\x1a\n"));
  const QString dir = QString::fromUtf8(VX_SHELL_SHOTS);
  QDir().mkpath(dir);
  const QString path = dir + "/finger-sample-thumbnail.png";
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(png);
  f.close();
  // identify reads the picture as a PNG of the view's size.
  QByteArray out;
  // A separate program judges the file, so the check does not rest on Qt alone. For a view of 649
  // by 461 it prints PNG 649 461.
  ASSERT_TRUE(nettest::Run(QStringLiteral("identify"), {"-format", "%m %w %h", path}, &out))
      << out.toStdString();
  EXPECT_EQ(QString::fromLatin1(out).trimmed(),
            QStringLiteral("PNG %1 %2").arg(view.width()).arg(view.height()));
  // The state texts are drawn: each state label's area holds dark text
  // pixels on the light form.
  const QImage shot = QImage::fromData(png, "PNG");
  for (const char* name : {"firstFingerLabel", "secondFingerLabel", "thirdFingerLabel",
                           "fourthFingerLabel", "fifthFingerLabel"}) {
    QLabel* state = window->findChild<QLabel*>(name);
    // The label's place in the view is also its place in the picture, since both have the same
    // size. bottom() and right() are the last pixels inside, hence the <= in the loops.
    const QRect r(state->mapTo(&view, QPoint(0, 0)), state->size());
    int dark = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x)
        if (qGray(shot.pixel(x, y)) < 100) ++dark;
    // More than 20 of the label's 101 * 31 = 3131 pixels must be dark, so a stray dot does not
    // pass for text.
    EXPECT_GT(dark, 20) << name;
  }
}

// Both objects place their view at the page's zoom, rounded to the nearest
// pixel, and show it under their own names.
TEST(FingerSampleView, PluginsPlacedAtThePageZoom) {
  placement p;
  callbacks_scope scope(&p);
  FingerSampleActiveX finger(nullptr);
  WebOfficeActiveX office(false, nullptr);
  // Each number is multiplied by the zoom, and these halves round up: 10 * 1.25 = 12.5 gives 13,
  // and 801 * 1.5 = 1201.5 gives 1202. The last row places finger a second time at zoom 1, which
  // shows that the result comes from the given numbers and not from the earlier placement.
  struct row {
    QWidget* object;
    const char* name;
    float zoom;
    QRect in, out;
  } rows[] = {
      {&finger, "fingerSample", 1.25f, QRect(10, 20, 300, 200), QRect(13, 25, 375, 250)},
      {&office, "webOffice", 1.5f, QRect(100, 50, 801, 601), QRect(150, 75, 1202, 902)},
      {&finger, "fingerSample", 1.0f, QRect(7, 8, 9, 10), QRect(7, 8, 9, 10)},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    CRF_App::Get()->m_fZoomFactor = r.zoom;
    ASSERT_TRUE(QMetaObject::invokeMethod(r.object, "SetGeometry", Q_ARG(int, r.in.x()),
                                          Q_ARG(int, r.in.y()), Q_ARG(int, r.in.width()),
                                          Q_ARG(int, r.in.height())));
    EXPECT_EQ(p.name, QLatin1String(r.name));
    EXPECT_EQ(QRect(p.x, p.y, p.w, p.h), r.out);
  }
  finger.SetVisible(true);
  finger.SetVisible(false);
  office.SetVisible(true);
  // Both objects report into the one list, so this checks the order across them as well as the
  // names.
  EXPECT_EQ(p.visible, (QStringList{"fingerSample+", "fingerSample-", "webOffice+"}));
}
