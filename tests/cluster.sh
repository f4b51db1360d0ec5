#!/usr/bin/env bash
# The README's cluster recipes, run for real on this machine: a one-node Slurm cluster on
# localhost (munged, slurmctld and slurmd started by hand, no systemd) runs the README's job
# array as written, and GNU parallel runs the README's --plan commands over ssh to an sshd
# on 127.0.0.1; each merge must be, byte for byte, the report of the same league played in
# one process. The commands are taken from the README itself, so the two cannot drift.
# Every daemon started here is stopped again, also when a step fails. Needs root (slurmd
# starts the jobs, sshd logs in); the packages come from scripts/deps' cluster group, and
# where they cannot be had the run is skipped with one line.
# Usage: tests/cluster.sh [BUILD_DIR]   (default build/dev; it holds tarnleague)
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$repo/build/dev}" && pwd)
[ -x "$build/tarnleague" ] || { echo "cluster.sh: no tarnleague in $build" >&2; exit 1; }
if [ "$(id -u)" -ne 0 ]; then
  echo "cluster.sh: skipped: the one-node cluster needs root"
  exit 0
fi
if ! "$repo/scripts/deps" cluster; then
  echo "cluster.sh: skipped: Slurm, munge, an ssh server and rsync cannot be installed here"
  exit 0
fi

fail() { echo "cluster.sh: FAIL: $*" >&2; exit 1; }
# Whether two reports are the same bytes but for the times of the players' moves, which vary
# from run to run (the table that ends a text report).
same_report() {
  cmp -s <(sed "/^What each player's moves took/,/^\$/d" "$1") \
    <(sed "/^What each player's moves took/,/^\$/d" "$2")
}

# The one fenced block of the README that holds a line matching the extended regular
# expression; fails when none or several do.
readme_block() {
  awk -v pattern="$1" '
    /^```/ {
      if (inside) { if (hit) { found++; text = block }; inside = 0 }
      else { inside = 1; block = ""; hit = 0 }
      next
    }
    inside { block = block $0 "\n"; if ($0 ~ pattern) hit = 1 }
    END { if (found != 1) exit 1; printf "%s", text }' "$repo/README.md" ||
    fail "the README has no single block with a line matching $1"
}
# The league that the block's tarnleague command plays a shard of, as one command that plays
# all of it in one process, into the directory one.
one_process() {
  sed -e ':a' -e '/\\$/N; s/\\\n *//; ta' <<<"$1" | grep -m 1 -E '^tarnleague .*--(shard|plan) ' |
    sed -e 's/ --shard [^ ]*//; s/ --plan [^ ]*//; s/ --out [^ ]*/ --out one/; s/ *>.*//'
}
array_script=$(readme_block '^#SBATCH --array')
submit=$(readme_block '^sbatch --wait shards.sh$')
mend=$(readme_block '^for k in ')
plan_run=$(readme_block '^parallel ')

# Everything lives in one directory: keys, sockets, configuration, state, logs and the
# leagues. munged insists that its socket's directory be reachable by everyone.
work=$(mktemp -d "${TMPDIR:-/tmp}/tarn-cluster-XXXXXX")
chmod 755 "$work"
mkdir -m 700 "$work/munge"
mkdir -m 755 "$work/run" "$work/etc" "$work/state" "$work/spool" "$work/log" "$work/ssh" \
  "$work/home" "$work/slurm" "$work/parallel"
export SLURM_CONF=$work/etc/slurm.conf
export PATH=$build:$PATH
made_sshd_dir=

# Sends SIGTERM to the daemon whose pid the file holds and waits up to 30 s for it to end,
# then kills it. Quiet when the file is missing (the daemon never started).
stop_daemon() {
  local file=$1 pid
  [ -s "$file" ] || return 0
  pid=$(cat "$file")
  kill -0 "$pid" 2>/dev/null || return 0
  kill -TERM "$pid" 2>/dev/null || true
  for _ in $(seq 300); do kill -0 "$pid" 2>/dev/null || return 0; sleep 0.1; done
  echo "cluster.sh: $(basename "$file" .pid) ($pid) ignored SIGTERM: killed" >&2
  kill -KILL "$pid" 2>/dev/null || true
}

# Cancels what the cluster still runs, stops every daemon started here, says which one is
# still alive (a failure), and removes the directory.
cleanup() {
  local status=$? left=
  trap - EXIT
  if [ -s "$work/run/slurmctld.pid" ] && kill -0 "$(cat "$work/run/slurmctld.pid")" 2>/dev/null; then
    scancel --quiet --user=root 2>/dev/null || true
    for _ in $(seq 300); do [ -z "$(squeue -h 2>/dev/null)" ] && break; sleep 0.1; done
  fi
  if [ "$status" -ne 0 ]; then
    for f in "$work"/log/*.log; do [ -s "$f" ] && { echo "== $f"; tail -n 15 "$f"; }; done >&2
    for f in "$work"/slurm/slurm-*.out; do [ -s "$f" ] && { echo "== $f"; head -n 3 "$f"; }; done >&2
  fi
  stop_daemon "$work/run/slurmd.pid"
  stop_daemon "$work/run/slurmctld.pid"
  stop_daemon "$work/run/sshd.pid"
  stop_daemon "$work/run/munged.pid"
  for f in "$work"/run/*.pid; do
    [ -s "$f" ] && kill -0 "$(cat "$f")" 2>/dev/null && left+=" $(basename "$f" .pid)"
  done
  [ -n "$made_sshd_dir" ] && rmdir /run/sshd 2>/dev/null
  rm -rf "$work"
  if [ -n "$left" ]; then
    echo "cluster.sh: FAIL: still running:$left" >&2
    status=1
  fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP PIPE

# Three free TCP ports on the loopback, for slurmctld, slurmd and sshd: taken from a range
# that no standard service uses, past any that something already listens on.
ports=()
for port in $(seq $((20000 + $$ % 5000 * 4)) 65000); do
  ss -Htln "sport = :$port" | grep -q . || ports+=("$port")
  [ ${#ports[@]} -eq 3 ] && break
done

# Waits up to 60 s for the shell test to pass.
await() {
  for _ in $(seq 600); do eval "$1" >/dev/null 2>&1 && return 0; sleep 0.1; done
  fail "still not true after 60 s: $1"
}

start=$SECONDS
echo "== munged, slurmctld and slurmd on localhost (ports ${ports[*]})"
mungekey --create --keyfile="$work/munge/munge.key"
munged --socket="$work/run/munge.sock" --key-file="$work/munge/munge.key" \
  --log-file="$work/log/munged.log" --pid-file="$work/run/munged.pid" \
  --seed-file="$work/munge/seed"
await "munge -n --socket='$work/run/munge.sock' | unmunge --socket='$work/run/munge.sock'"

# One node with the CPUs and memory slurmd finds; cons_tres hands out cores, task/affinity
# binds each task to them. As root, Slurm needs SlurmUser root and jobs of root allowed
# (the default); the linuxproc tracker needs no cgroup hierarchy.
host=$(hostname -s)
cat >"$SLURM_CONF" <<EOF
ClusterName=tarntest
SlurmctldHost=$host(127.0.0.1)
SlurmctldPort=${ports[0]}
SlurmdPort=${ports[1]}
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$work/run/munge.sock
StateSaveLocation=$work/state
SlurmdSpoolDir=$work/spool
SlurmctldPidFile=$work/run/slurmctld.pid
SlurmdPidFile=$work/run/slurmd.pid
SlurmctldLogFile=$work/log/slurmctld.log
SlurmdLogFile=$work/log/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/affinity
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
MpiDefault=none
ReturnToService=2
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
NodeName=$host NodeAddr=127.0.0.1 $(slurmd -C | head -n 1 | sed 's/^NodeName=[^ ]* //') State=UNKNOWN
PartitionName=tarn Nodes=ALL Default=YES MaxTime=INFINITE State=UP
EOF
slurmctld
slurmd
await '[ "$(sinfo -h -o %t)" = idle ]'
echo "   $(sinfo -h -o '%N %c CPUs, %t') after $((SECONDS - start)) s"

step=$SECONDS
echo "== the README's job array"
printf '%s' "$array_script" >"$work/slurm/shards.sh"
(cd "$work/slurm" && timeout 900 sh -e -c "$submit") || fail "the README's sbatch and report"
(cd "$work/slurm" && eval "$(one_process "$array_script")" >one.txt 2>one.err)
same_report "$work/slurm/one.txt" "$work/slurm/ab.txt" ||
  fail "the merge of the job array differs from the league in one process"
echo "   $(ls -d "$work"/slurm/ab/shard-* | wc -l) shards merged into the one-process report" \
  "($(wc -l <"$work/slurm/ab.txt") lines) after $((SECONDS - step)) s"

# The CPUs the script asks for are the ones tarnleague counts in a task (four workers per
# CPU at most, so one more is refused), also with the task's CPU mask widened to the whole
# node, as a node that binds no CPUs (task/none) leaves it.
cpus=$(sed -n 's/^#SBATCH --cpus-per-task=\([0-9]*\)$/\1/p' <<<"$array_script")
[ -n "$cpus" ] || fail "the README's job array asks for no CPUs per task"
(cd "$work/slurm" && timeout 300 sbatch --quiet --wait --cpus-per-task="$cpus" -o jobs.out \
  --wrap "taskset -c 0-$(($(nproc --all) - 1)) tarnleague -j $((4 * cpus + 1)) t000 t010" ||
  true)
grep -q "(at most $((4 * cpus)): four per processor)" "$work/slurm/jobs.out" ||
  fail "a task of $cpus CPUs does not count $cpus: $(cat "$work/slurm/jobs.out")"
echo "   a task of $cpus CPUs counts $cpus"

step=$SECONDS
echo "== a shard that lost its last unit, found and played again as the README says"
shard=$(sed -n 's/^sbatch .*--array=\([0-9]*\) .*/\1/p' <<<"$mend")
[ -n "$shard" ] || fail "cannot read which shard the README submits again"
last=$(cd "$work/slurm/ab/shard-$shard" && ls u*.result | tail -n 1)
rm "$work/slurm/ab/shard-$shard/$last" "$work/slurm/ab/shard-$shard/${last%.result}".log*
set +e
(cd "$work/slurm" && tarnleague --report ab/shard-* >partial.txt 2>partial.err)
status=$?
set -e
[ "$status" -eq 3 ] || fail "a merge with a unit missing ended with status $status, not 3"
grep -q '^Partial report: ' "$work/slurm/partial.txt" || fail "a partial merge is not marked"
rm "$work"/slurm/slurm-*.out
(cd "$work/slurm" && timeout 900 sh -e -c "$mend" >mend.txt) || fail "the README's mending"
# Every shard reports all its units finished but the one that lost a unit.
sed -n 's/^Shard \([0-9]*\) of [0-9]*: \([0-9]*\) of its \([0-9]*\) units finished.*/\1 \2 \3/p' \
  "$work/slurm/mend.txt" >"$work/slurm/shards.txt"
[ "$(wc -l <"$work/slurm/shards.txt")" -eq "$(ls -d "$work"/slurm/ab/shard-* | wc -l)" ] ||
  fail "the README's loop did not report every shard: $(cat "$work/slurm/mend.txt")"
while read -r k finished units; do
  if [ "$k" = "$shard" ]; then want=$((units - 1)); else want=$units; fi
  [ "$finished" -eq "$want" ] || fail "shard $k has $finished of its $units units finished"
done <"$work/slurm/shards.txt"
(cd "$work/slurm" && tarnleague --report ab/shard-* >again.txt 2>/dev/null) ||
  fail "the merge after the shard was played again"
same_report "$work/slurm/one.txt" "$work/slurm/again.txt" ||
  fail "the merge after the shard was played again differs from the league in one process"
echo "   shard $shard found short of one unit, submitted again and merged after $((SECONDS - step)) s"

step=$SECONDS
echo "== the README's plan through GNU parallel over ssh to 127.0.0.1"
ssh-keygen -q -t ed25519 -N '' -f "$work/ssh/host_key"
ssh-keygen -q -t ed25519 -N '' -f "$work/ssh/login_key"
cp "$work/ssh/login_key.pub" "$work/ssh/authorized_keys"
echo "[127.0.0.1]:${ports[2]} $(cat "$work/ssh/host_key.pub")" >"$work/ssh/known_hosts"
# The remote commands find tarnleague on the PATH that sshd sets.
cat >"$work/ssh/sshd_config" <<EOF
ListenAddress 127.0.0.1:${ports[2]}
HostKey $work/ssh/host_key
PidFile $work/run/sshd.pid
AuthorizedKeysFile $work/ssh/authorized_keys
PermitRootLogin prohibit-password
PasswordAuthentication no
KbdInteractiveAuthentication no
UsePAM no
StrictModes no
SetEnv PATH=$build:/usr/local/bin:/usr/bin:/bin
EOF
cat >"$work/ssh/config" <<EOF
Host tarnhost
  HostName 127.0.0.1
  Port ${ports[2]}
  User root
  IdentityFile $work/ssh/login_key
  IdentitiesOnly yes
  UserKnownHostsFile $work/ssh/known_hosts
  StrictHostKeyChecking yes
  BatchMode yes
EOF
[ -d /run/sshd ] || { mkdir -m 755 /run/sshd && made_sshd_dir=yes; }
/usr/sbin/sshd -f "$work/ssh/sshd_config" -E "$work/log/sshd.log"
await "ssh -F '$work/ssh/config' tarnhost true"
remote_tmp=$(ssh -F "$work/ssh/config" tarnhost 'echo $HOME')/.parallel/tmp
before=$(ls -A "$remote_tmp" 2>/dev/null || true)
echo "1/ssh -F $work/ssh/config tarnhost" >"$work/parallel/hosts"
(cd "$work/parallel" && HOME=$work/home timeout 900 sh -e -c "$plan_run" >shards.txt) ||
  fail "the README's plan through GNU parallel"
[ "$(ls -A "$remote_tmp" 2>/dev/null || true)" = "$before" ] ||
  fail "GNU parallel left work directories in $remote_tmp"
(cd "$work/parallel" && eval "$(one_process "$plan_run")" >one.txt 2>one.err)
same_report "$work/parallel/one.txt" "$work/parallel/field.txt" ||
  fail "the merge of the plan differs from the league in one process"
echo "   $(ls -d "$work"/parallel/field/shard-* | wc -l) shards returned and merged into the" \
  "one-process report ($(wc -l <"$work/parallel/field.txt") lines) after $((SECONDS - step)) s"
echo "cluster: passed in $((SECONDS - start)) s"
