// Helpers shared by the test pages: read the query, paint marks and squares,
// run a button's action.

function e2eParam(name) {
  return new URLSearchParams(location.search).get(name) || "";
}

// A mark is grey until set: "ok" green, "bad" red, "warn" orange, "done" blue.
function e2eMark(id, state) {
  var el = document.getElementById(id);
  if (el) el.className = "mark " + state;
}

// Grows a row of squares to `n`: tests count them by their colour.
function e2eSquares(id, n) {
  var row = document.getElementById(id);
  while (row && row.children.length < n) row.appendChild(document.createElement("i"));
}

// Runs actions[id] when the button with that id is pressed, once the page
// holds the launcher's object.
function e2eButtons(actions) {
  document.addEventListener("click", function (e) {
    var action = actions[e.target.id];
    if (action && window.launcher) action();
  });
}
