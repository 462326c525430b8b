# Sourced by the setup steps that take material from the npm registry.
# npm_pack_checked NAME VERSION SHA256 FOLDER: fetches the package's tarball into FOLDER and
# checks it against its pinned SHA-256; sets npm_tarball to the tarball's path. A registry that
# cannot be reached or a tarball that is not the pinned one ends the step with a message.
npm_pack_checked() {
  local name=$1 version=$2 sha256=$3 folder=$4
  if ! (cd "$folder" && npm pack --silent "$name@$version" >/dev/null); then
    echo "setup: could not fetch $name@$version from the npm registry" >&2
    exit 1
  fi
  local scoped=${name#@}
  npm_tarball="$folder/${scoped//\//-}-$version.tgz"
  if ! echo "$sha256  $npm_tarball" | sha256sum --check --status; then
    echo "setup: $name@$version does not have the expected checksum; refusing to use it" >&2
    exit 1
  fi
}
