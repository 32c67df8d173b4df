# Reads apt's source lists, one-line (.list) and deb822 (.sources) alike, and prints as a
# deb822 file the entries from which apt would fetch source packages of the running suite:
# the deb-src entries whose suite is CODENAME or one of the archive's suites beside it
# (CODENAME-updates, -security, -proposed-updates, -backports), or, where there is none, the deb entries of those suites turned into
# deb-src ones (a mirror serves both from one address). Entries with "Enabled: no" are left
# out; a Signed-By field is kept as it is, an inline key included.
#   awk -v codename=bookworm -f apt_source_entries.awk FILE...
function keep(suites, kept, n, i, list) {
  n = split(suites, list, /[ \t]+/)
  kept = ""
  for (i = 1; i <= n; i++)
    if (list[i] ~ ("^" codename "(-(updates|security|proposed-updates|backports))?$")) kept = kept (kept == "" ? "" : " ") list[i]
  return kept
}
function add(type, uris, suites, components, signedBy, kept) {
  kept = keep(suites)
  if (kept == "" || uris == "") return
  count[type]++
  entry[type, count[type]] = "Types: deb-src\nURIs: " uris "\nSuites: " kept "\nComponents: " components \
    (signedBy == "" ? "" : "\nSigned-By:" (signedBy ~ /^\n/ ? "" : " ") signedBy)
}
function flush(types, n, i, t) {
  if (!open) return
  open = 0
  if (tolower(field["enabled"]) == "no") return
  n = split(field["types"], types, /[ \t]+/)
  for (i = 1; i <= n; i++) {
    t = types[i]
    if (t == "deb" || t == "deb-src")
      add(t, field["uris"], field["suites"], field["components"], field["signed-by"])
  }
}
FNR == 1 { flush(); delete field; deb822 = FILENAME ~ /\.sources$/ }
# deb822: paragraphs of fields, continuation lines begin with a blank.
deb822 && /^#/ { next }
deb822 && /^[ \t]*$/ { flush(); delete field; next }
deb822 && /^[ \t]/ { if (name != "") field[name] = field[name] "\n" $0; next }
deb822 {
  colon = index($0, ":")
  if (colon == 0) next
  name = tolower(substr($0, 1, colon - 1))
  value = substr($0, colon + 1)
  sub(/^[ \t]+/, "", value); sub(/[ \t]+$/, "", value)
  field[name] = value
  open = 1
  next
}
# One-line: TYPE [ OPTIONS ] URI SUITE [COMPONENT...], # to the end of the line a comment.
{
  line = $0
  sub(/#.*/, "", line)
  n = split(line, word, /[ \t]+/)
  i = 1
  if (word[i] == "") i++
  type = word[i++]
  if (type != "deb" && type != "deb-src") next
  signedBy = ""
  if (substr(word[i], 1, 1) == "[") {
    options = ""
    while (i <= n) {
      options = options " " word[i]
      if (word[i++] ~ /\]$/) break
    }
    gsub(/[\[\]]/, " ", options)
    m = split(options, option, /[ \t]+/)
    for (j = 1; j <= m; j++)
      if (option[j] ~ /^signed-by=/) signedBy = substr(option[j], 11)
  }
  uri = word[i++]
  suite = word[i++]
  components = ""
  for (; i <= n; i++) if (word[i] != "") components = components (components == "" ? "" : " ") word[i]
  add(type, uri, suite, components, signedBy)
}
END {
  flush()
  type = count["deb-src"] > 0 ? "deb-src" : "deb"
  for (i = 1; i <= count[type]; i++) print entry[type, i] "\n"
}
