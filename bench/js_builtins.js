var words = [];
for (var i = 0; i < 200; i++) words.push("item" + i);
var text = words.join(" ");
var picked = text
  .toUpperCase()
  .split(" ")
  .map(function (w) { return w.slice(0, 3) + w.length; })
  .filter(function (w) { return w.indexOf("5") >= 0 || w.lastIndexOf("7") > 0; });
var sum = 0;
for (var j = 0; j < picked.length; j++)
  sum += parseInt(picked[j].substring(3), 10) + Math.floor(Math.sqrt(j));
var keys = Object.keys({ a: 1, b: 2, c: 3 }).concat(["d", "e"]).sort().reverse();
var date = new Date(2024, 0, 15);
var iso = date.toISOString().slice(0, 10).split("-").map(Number);
var found = words.find(function (w) { return w.endsWith("99"); }) || "";
result = sum + picked.length + text.replace(/item/g, "x").length + keys.join("").length +
  iso[0] + found.length + JSON.stringify({ s: sum }).length;
