// Members of an ink path's filter chain. Each filter turns pen points into
// nib stamps (or outline paths) and talks to its painter only through
// vxg_paint::OnMessage: 1 asks for the nib size and spacing, 2 queues a
// stamp, 3 queues a path.
#ifndef VXG_PATHFILTER_H
#define VXG_PATHFILTER_H

#include "vx/vxg_ink.h"

class vxg_path_filter {
 public:
  vxg_path_filter(vxg_paint* paint, int type) : m_pPaint(paint), m_Type(type) {}
  virtual ~vxg_path_filter() {}
  virtual void Start(const VXG_InkPoint& p) = 0;
  virtual void Continue(const VXG_InkPoint& p) = 0;
  virtual void End() {
    if (m_pAssociate) m_pAssociate->End();
  }
  // Hands out the outline path of the first outline filter down the chain.
  virtual int GetData(vx_path*& out) {
    out = nullptr;
    return m_pAssociate ? m_pAssociate->GetData(out) : 0;
  }
  vxg_paint* m_pPaint;
  int m_Type;
  vxg_path_filter* m_pAssociate = nullptr;

 protected:
  void NibInfo(int& size, float& spacing) {
    struct {
      int size;
      float spacing;
    } info = {0, 0};
    m_pPaint->OnMessage(1, &info);
    size = info.size;
    spacing = info.spacing;
  }
  void Queue(float x, float y, float diameter, float opacity) {
    VXG_RenderPoint rp;
    rp.x = x;
    rp.y = y;
    rp.diameter = diameter;
    rp.opacity = opacity;
    m_pPaint->OnMessage(2, &rp);
  }
  void QueuePath(vx_path* path) {
    if (m_pPaint->OnMessage(3, &path) != 1 || !path) return;
  }
};

// Pressure stepping (type 4): walks a pixel at a time from the last stamp
// towards each new point and stamps whenever it has gone a spacing of the
// current diameter, so the diameter follows the pen's pressure evenly.
// The chain does not build it; a caller that wants it makes it itself.
class vxg_pathfilter_pressure : public vxg_path_filter {
 public:
  explicit vxg_pathfilter_pressure(vxg_paint* paint) : vxg_path_filter(paint, 4) {}
  void Start(const VXG_InkPoint& p) override;
  void Continue(const VXG_InkPoint& p) override;
  // The stroke's end adds nothing.
  void End() override {}

  const VXG_RenderPoint& GetCurrent() const { return m_Current; }

 private:
  int m_Size = 0;
  float m_Spacing = 0;
  float m_Walked = 0;
  VXG_RenderPoint m_Current;
};

// Pass-through: one stamp for every point, nothing in between. No type
// number builds it.
class vxg_pathfilter_nothing : public vxg_path_filter {
 public:
  explicit vxg_pathfilter_nothing(vxg_paint* paint) : vxg_path_filter(paint, -1) {}
  void Start(const VXG_InkPoint& p) override;
  void Continue(const VXG_InkPoint& p) override { Stamp(p); }
  void End() override {}

 private:
  void Stamp(const VXG_InkPoint& p);
  int m_Size = 0;
  float m_Spacing = 0;
};

#endif  // VXG_PATHFILTER_H
