// Event sink maps: static tables that bind an event of embedded controls
// (by control id range and dispatch id) to a member handler.
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

#include "WinDef.h"

class CCmdTarget;
struct DISPPARAMS;
struct IDispatch;
struct VARIANT;

// One table type serves every class, so pfn takes the target as a base pointer; the lambda made by
// ON_EVENT_RANGE casts it back to the class that owns the map.
struct AFX_EVENTSINKMAP_ENTRY {
  UINT nFirstID;
  UINT nLastID;
  DISPID dispid;
  void (*pfn)(CCmdTarget* self, UINT idCtrl, DISPPARAMS* pParams);
};

namespace zplat {
// Declared as plain functions so that the templates below can read arguments while DISPPARAMS and
// VARIANT stay incomplete types here.
IDispatch* EventDispatchArg(DISPPARAMS* params, size_t index);
VARIANT* EventVariantArg(DISPPARAMS* params, size_t index);
long EventLongArg(DISPPARAMS* params, size_t index);
size_t EventArgCount(DISPPARAMS* params);

// Calls handler(idCtrl, args...) with the event's arguments, first to last.
template <typename C, typename... Args, size_t... I>
void CallEventHandlerImpl(C* self, void (C::*handler)(UINT, Args...), UINT idCtrl, DISPPARAMS* params,
                          std::index_sequence<I...>) {
  // The handler's exact parameter type picks the reader. Types other than the two pointers are
  // read as a long and cast, so a bool parameter becomes true for any nonzero value.
  auto arg = [params]<typename T>(size_t index) -> T {
    if constexpr (std::is_same_v<T, IDispatch*>) return EventDispatchArg(params, index);
    else if constexpr (std::is_same_v<T, VARIANT*>) return EventVariantArg(params, index);
    else return static_cast<T>(EventLongArg(params, index));
  };
  (self->*handler)(idCtrl, arg.template operator()<Args>(I)...);
}

template <typename C, typename... Args>
void CallEventHandler(C* self, void (C::*handler)(UINT, Args...), UINT idCtrl, DISPPARAMS* params) {
  // An event with too few arguments is dropped before one is read; surplus ones are ignored. A
  // handler taking (UINT, long, long) needs at least two, as the control id is not counted.
  if (EventArgCount(params) < sizeof...(Args)) return;
  CallEventHandlerImpl(self, handler, idCtrl, params, std::index_sequence_for<Args...>{});
}
}  // namespace zplat

// Leaves the access level at protected, so members declared after it need their own specifier.
#define DECLARE_EVENTSINK_MAP()                                   \
 protected:                                                        \
  static const AFX_EVENTSINKMAP_ENTRY* GetThisEventSinkMap();      \
  const AFX_EVENTSINKMAP_ENTRY* GetEventSinkMap() const override;

// Opens a function and an array that END_EVENTSINK_MAP closes. The array is static, so the
// returned pointer stays valid after the call.
#define BEGIN_EVENTSINK_MAP(theClass, baseClass)                                                     \
  const AFX_EVENTSINKMAP_ENTRY* theClass::GetEventSinkMap() const { return GetThisEventSinkMap(); } \
  const AFX_EVENTSINKMAP_ENTRY* theClass::GetThisEventSinkMap() {                                   \
    using ThisClass [[maybe_unused]] = theClass;                                                     \
    static const AFX_EVENTSINKMAP_ENTRY _eventEntries[] = {
// The parameter list is carried by the handler's own signature.
#define ON_EVENT_RANGE(theClass, idFirst, idLast, dispid, pfnHandler, vtsParams)                        \
  {idFirst, idLast, dispid, [](CCmdTarget* p_, UINT id_, DISPPARAMS* params_) {                        \
     zplat::CallEventHandler(static_cast<ThisClass*>(p_), &ThisClass::pfnHandler, id_, params_);        \
   }},
// The entry with a null pfn marks the end, since the returned pointer carries no length.
#define END_EVENTSINK_MAP() \
  {0, 0, 0, nullptr}        \
  }                         \
  ;                         \
  return &_eventEntries[0]; \
  }
