// Base of every class that has a message map.
#pragma once

#include "EventSink.h"
#include "MsgMap.h"
#include "RuntimeClass.h"

class CCmdTarget : public CObject {
  DECLARE_DYNAMIC(CCmdTarget)

 public:
  ~CCmdTarget() override = default;
  virtual const AFX_MSGMAP* GetMessageMap() const { return GetThisMessageMap(); }
  static const AFX_MSGMAP* GetThisMessageMap();
  // The embedded controls' events this object handles; none by default.
  virtual const AFX_EVENTSINKMAP_ENTRY* GetEventSinkMap() const { return nullptr; }
  // Runs the handler of a control's event; FALSE when there is none.
  BOOL OnEvent(UINT idCtrl, DISPID dispid, DISPPARAMS* pParams);

 protected:
  // Finds the entry of this object's maps for a message (and command code and id).
  const AFX_MSGMAP_ENTRY* FindMessageEntry(UINT message, UINT code, UINT id) const;
};
