# A one-node Slurm cluster from Debian's packages, all of it in a temporary folder: a munge
# key and munged on a socket of its own, a generated slurm.conf with the node's CPUs,
# slurmctld and slurmd on free ports. Sourced; slurm_start sets SLURM_CONF for the client
# commands, slurm_stop stops exactly what slurm_start started. Run as
# `bash slurm_lib.sh up DIR` it leaves the cluster running (a benchmark's), and
# `bash slurm_lib.sh down DIR` stops it.

slurm_missing() {
  local p
  for p in munged mungekey slurmctld slurmd sbatch squeue scontrol; do
    command -v "$p" >/dev/null || PATH=$PATH:/usr/sbin command -v "$p" >/dev/null || {
      echo "$p"
      return
    }
  done
}

# A TCP port nothing listens on, from a range of its own.
slurm_free_port() {
  local port
  for _ in $(seq 200); do
    port=$((20000 + RANDOM % 30000))
    ss -Htln "sport = :$port" 2>/dev/null | grep -q . || { echo "$port"; return; }
  done
  return 1
}

slurm_pids=()

# slurm_start DIR: the cluster's files in DIR; waits until the node is idle.
slurm_start() {
  local dir=$1 cpus node=quazel-node
  PATH=$PATH:/usr/sbin
  cpus=$(nproc)
  mkdir -p "$dir/state" "$dir/spool" "$dir/munge"
  chmod 700 "$dir/munge"
  mungekey --create --keyfile="$dir/munge/munge.key" 2>/dev/null ||
    dd if=/dev/urandom of="$dir/munge/munge.key" bs=1024 count=1 status=none
  chmod 600 "$dir/munge/munge.key"
  munged --force --socket="$dir/munge/socket" --key-file="$dir/munge/munge.key" \
    --pid-file="$dir/munge/munged.pid" --log-file="$dir/munge/munged.log" \
    --seed-file="$dir/munge/seed"
  slurm_pids+=("$(cat "$dir/munge/munged.pid")")
  local ctld_port slurmd_port
  ctld_port=$(slurm_free_port) && slurmd_port=$(slurm_free_port) || return 1
  cat >"$dir/slurm.conf" <<EOF
ClusterName=quazel-test
SlurmctldHost=localhost(127.0.0.1)
SlurmctldPort=$ctld_port
SlurmdPort=$slurmd_port
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$dir/munge/socket
SlurmUser=root
SlurmdUser=root
StateSaveLocation=$dir/state
SlurmdSpoolDir=$dir/spool/%n
SlurmctldPidFile=$dir/slurmctld.pid
SlurmdPidFile=$dir/slurmd.pid
SlurmctldLogFile=$dir/slurmctld.log
SlurmdLogFile=$dir/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
SchedulerType=sched/backfill
# Batch jobs start at once rather than in Slurm's default 3-second batches, which would add
# 3 s to each job of a test or benchmark that takes seconds.
SchedulerParameters=batch_sched_delay=0
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
MpiDefault=none
ReturnToService=2
MinJobAge=600
NodeName=$node NodeHostname=$(hostname -s) NodeAddr=127.0.0.1 CPUs=$cpus State=UNKNOWN
PartitionName=quazel Nodes=$node Default=YES MaxTime=INFINITE State=UP
EOF
  export SLURM_CONF=$dir/slurm.conf
  slurmctld -D -f "$SLURM_CONF" >"$dir/slurmctld.out" 2>&1 &
  slurm_pids+=("$!")
  slurmd -D -N "$node" -f "$SLURM_CONF" >"$dir/slurmd.out" 2>&1 &
  slurm_pids+=("$!")
  printf '%s\n' "${slurm_pids[@]}" >"$dir/pids"
  local state=""
  for _ in $(seq 120); do
    state=$(sinfo -h -n "$node" -o %T 2>/dev/null || true)
    [ "$state" = idle ] && return 0
    sleep 0.5
  done
  echo "the Slurm node did not come up (state: ${state:-none})" >&2
  tail -n 20 "$dir"/slurmctld.log "$dir"/slurmd.log >&2 2>/dev/null || true
  return 1
}

# Stops the daemons slurm_start started, newest first, and waits for them to end.
slurm_stop() {
  local i pid
  for ((i = ${#slurm_pids[@]} - 1; i >= 0; i--)); do
    pid=${slurm_pids[i]}
    kill "$pid" 2>/dev/null || continue
    for _ in $(seq 50); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -9 "$pid" 2>/dev/null || true
  done
  slurm_pids=()
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -euo pipefail
  case ${1:-} in
    up) slurm_start "$2" ;;
    down) mapfile -t slurm_pids <"$2/pids" && slurm_stop ;;
    *) echo "usage: slurm_lib.sh up|down DIR" >&2; exit 2 ;;
  esac
fi
