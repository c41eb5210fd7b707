#!/usr/bin/env python3
"""Throughput of structnum.dask on one worker: the 5 % spectra at the 111 standard periods
(automatic sub-steps) of many record files on a local cluster of one worker process, in records
per second, beside the same batch in this process without Dask.

    PYTHONPATH=build/python /usr/bin/python3 bench/dask_throughput.py RECORD [--copies 256]
        [--nthreads 1] [--partition-size 32]

RECORD is read --copies times (the same file under as many names): reading and computing as the
cluster would for a collection of that many files of its length.
"""

import argparse
import os
import shutil
import sys
import tempfile
import time


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("record")
    parser.add_argument("--copies", type=int, default=256)
    parser.add_argument("--nthreads", type=int, default=1, help="threads of the worker")
    parser.add_argument("--partition-size", type=int, default=32)
    args = parser.parse_args()
    import distributed

    import structnum
    import structnum.dask

    folder = tempfile.mkdtemp()
    try:
        files = []
        for k in range(args.copies):
            path = os.path.join(folder, f"{k:05d}-{os.path.basename(args.record)}")
            shutil.copyfile(args.record, path)
            files.append(path)
        n = len(structnum.read_record(files[0]))
        start = time.perf_counter()
        local = structnum.spectra([structnum.read_record(f) for f in files])
        local_s = time.perf_counter() - start
        with distributed.LocalCluster(n_workers=1, threads_per_worker=args.nthreads,
                                      processes=True, dashboard_address=None) as cluster, \
                distributed.Client(cluster) as client:
            structnum.dask.spectra(files[:1], client=client)  # the worker imports structnum
            start = time.perf_counter()
            table = structnum.dask.spectra(files, client=client,
                                           partition_size=args.partition_size)
            dask_s = time.perf_counter() - start
        same = table.psa.to_numpy().tobytes() == structnum.dask.spectra_frame(
            local, files).psa.to_numpy().tobytes()
    finally:
        shutil.rmtree(folder)
    print(f"{args.copies} records of {n} samples, 111 periods, 5 %, automatic sub-steps; "
          f"{os.cpu_count()} cores")
    print(f"one process, no Dask:  {local_s:8.3f} s  {args.copies / local_s:8.1f} records/s")
    print(f"one Dask worker ({args.nthreads} thread, partitions of {args.partition_size}): "
          f"{dask_s:8.3f} s  {args.copies / dask_s:8.1f} records/s")
    print(f"same bits: {'yes' if same else 'NO'}")
    return 0 if same else 1


if __name__ == "__main__":
    sys.exit(main())
